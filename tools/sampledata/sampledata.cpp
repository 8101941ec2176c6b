/*
 * Builds a sample data folder from fixed tables and one seed. writeSampleData creates the root and
 * its stacks folder, then writes the static pages, then each slide's images and fiducials, then
 * each job's or case's stack files and lists. Writer is shared by all three steps and keeps the
 * path that failed, so the caller can report it. A single QRandomGenerator is passed through
 * writeJobs into makeStack, so the order in which stacks are generated fixes every stack's
 * content; writeSlides derives its rendering seeds from the seed plus a per-slide skew instead.
 */
#include "sampledata.h"

#include "stackfilewriter.h"
#include "tissue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

namespace {

// The whole-slide image size the client assumes, and the small preview's.
constexpr int wholeWidth = 3060;
constexpr int wholeHeight = 2036;
constexpr int smallWidth = 600;
constexpr int smallHeight = 400;

// One stack image, at the size of the service's camera and of the analysis
// window, and the depths of a stack (stage units: tenths of a micrometre).
constexpr int fieldWidth = 640;
constexpr int fieldHeight = 480;
// Cells per field: as densely packed as a section of cortex looks at 40x.
constexpr int cellsPerField = 180;
// Depths run from topOfTissue in steps of depthStep: 1200, 1210, and so on up to 1200 + 10 * 15 =
// 1350 for the sixteenth image.
constexpr int depthsPerStack = 16;
constexpr double depthStep = 10.0;
constexpr double topOfTissue = 1200.0;
// Passed to renderFocus for every image of a stack and for its neighbours alike.
constexpr double depthOfField = 14.0;

// Stage units per whole-slide pixel under the fiducials below: 75.67 mm over
// about 2820 pixels.
constexpr double stagePerPixel = 75.67 * 10000.0 / 2820.0;

// plainFiducials and scopeFiducials choose which of the two fiducial files writeSlides writes; a
// slide with neither gets only its whole and small images.
struct Slide {
    const char *name;
    const char *scope;
    bool plainFiducials;
    bool scopeFiducials;
};

// month must be one of the three-letter names that jobListLine searches for; stacks is the number
// of stack files made for the job, each with one line in its stacks.txt.
struct Job {
    const char *name; // a job, or a library case (then also its slide)
    int mode; // 1 job, 2 library case
    int slide; // index into slides
    const char *month;
    int day;
    const char *time;
    int year;
    int stacks;
};

// Named as in the seeded slide database, so the demo shows strain, sex and age.
const Slide slides[] = {
    { "1024A", "Zeiss", true, true },
    { "1187C", "Leica", true, false },
    { "2210A", "Nikon", false, true },
    { "3305D", "Nikon", false, false },
};

// Each slide value must be a valid index into slides, because writeJobs indexes it directly.
const Job jobs[] = {
    { "HIPPO1", 1, 0, "Mar", 7, "10:15", 2005, 4 },
    { "CORTEX2", 1, 0, "Sep", 21, "16:40", 2005, 3 },
    { "CEREB3", 1, 1, "Jan", 3, "09:05", 2006, 3 },
    { "2210A", 2, 2, "Feb", 14, "11:30", 2006, 3 },
    { "3305D", 2, 3, "Nov", 2, "08:55", 2006, 2 },
};

// The tissue sections on every slide, in whole-slide pixels.
const QList<QPointF> sections = { QPointF(1150, 1010), QPointF(2250, 1030) };

// Writes files relative to root. When a write fails, failed holds the path; the callers stop at
// that point, so it names the first failure.
class Writer {
public:
    explicit Writer(const QString &dir) : root(dir) { }

    bool put(const QString &relativePath, const QByteArray &bytes)
    {
        const QString path = root.filePath(relativePath);
        // Parent folders are made first, so nested paths such as users/demo.txt can be written. If
        // making them fails, the open below fails and the path is recorded.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A short write counts as a failure, just as a failed open does.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(bytes) == bytes.size())
            return true;
        failed = path;
        return false;
    }

    QDir root;
    QString failed;
};

// Eight lines, read as x then y for P1 to P4. P2.x - P1.x = 2940 - 120 = 2820 pixels, the span
// used by stagePerPixel. The skew lowers the first two y values and raises the last two: with skew
// 4 they are 154, 174, 1886 and 1906.
QByteArray fiducials(int skew, bool withSize)
{
    // P1 (stage origin), P2 along x, P3 along y, P4 opposite; a slight tilt.
    const int values[] = { 120, 150 + skew, 2940, 170 + skew, 110, 1890 - skew, 2930, 1910 - skew };
    QByteArray text;
    for (int v : values)
        text += QByteArray::number(v) + '\n';
    if (withSize)
        text += "75.67\n50.325\n";
    return text;
}

// This text both names the stack file under stacks/ and is its line in stacks.txt, so the two
// always agree.
QString stackLine(const char *slide, int x, int y)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(slide)).arg(x).arg(y);
}

QByteArray fieldJpeg(const Field &field, double depth, quint32 noiseSeed)
{
    return encodeJpeg(
        renderFocus(field, fieldWidth, fieldHeight, depth, depthOfField, noiseSeed), 88);
}

// Only the header words are set here. The image count, index lines and offsets are left for the
// writer to derive from jpegs and zPositions.
StackFileContents makeStack(
    const char *slide, int x, int y, bool neighbours, QRandomGenerator &random)
{
    StackFileContents stack;
    stack.firstWord = neighbours ? "NSTACK" : "STACK";
    stack.slideName = slide;
    stack.headerText3 = "zelva-sample";
    // Line 4 holds exactly five words: the reader keeps the first and skips four.
    stack.headerWord4 = "sample";
    stack.line4Rest = "field of tissue section";
    stack.cameraName = "ProgResC10";
    stack.opticsName = "Axioplan2";
    stack.objective = 40.0f;
    stack.optivar = 1.25f;
    stack.numAperture = 0.95f;
    stack.headerPair = IntegerPair(fieldWidth, fieldHeight);
    stack.pixResX = 0.16f;
    stack.pixResY = 0.16f;
    stack.xPos = float(x);
    stack.yPos = float(y);
    stack.neighbors = neighbours;

    // The cells span the same range as the sampled depths, from 1200 to 1350.
    const double bottom = topOfTissue + depthStep * (depthsPerStack - 1);
    const Field field
        = makeField(random, cellsPerField, fieldWidth, fieldHeight, topOfTissue, bottom);
    for (int k = 0; k < depthsPerStack; ++k) {
        const double depth = topOfTissue + depthStep * k;
        stack.zPositions.append(float(depth));
        // Each image takes its noise seed from the shared generator after makeField, so changing
        // the order of the calls changes every later stack.
        stack.jpegs.append(fieldJpeg(field, depth, random.generate()));
    }
    if (neighbours) {
        // The eight fields around this one, seen at the middle depth.
        const double middle = topOfTissue + depthStep * (depthsPerStack / 2 - 1);
        // These eight images follow the sixteen depths. The writer leaves them out of the image
        // count in the header, so that count stays at 16.
        for (int k = 0; k < 8; ++k) {
            const Field around
                = makeField(random, cellsPerField, fieldWidth, fieldHeight, topOfTissue, bottom);
            stack.zPositions.append(float(middle));
            stack.jpegs.append(fieldJpeg(around, middle, random.generate()));
        }
    }
    return stack;
}

QByteArray jobListLine(const Job &job)
{
    // The key orders the jobs by time when sorted as text.
    static const QByteArray months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // Each name sits at a multiple of three, so "Sep" at index 24 gives 24 / 3 + 1 = 9. A name
    // that is not found gives -1, and -1 / 3 + 1 is 1.
    const int month = int(months.indexOf(job.month)) / 3 + 1;
    // Fixed-width fields make text order equal to time order: day 7 becomes "07" and "10:15"
    // becomes "1015".
    const QByteArray key = QByteArray::number(job.year)
        + QByteArray::number(month).rightJustified(2, '0')
        + QByteArray::number(job.day).rightJustified(2, '0')
        + QByteArray(job.time).replace(':', "");
    const QByteArray date = QByteArray(job.month) + ' ' + QByteArray::number(job.day) + ' '
        + job.time + ' ' + QByteArray::number(job.year);
    // A job line starts with its slide, then the job name and "count". A case line has only the
    // case name, which is also its slide.
    if (job.mode == 1)
        return QByteArray(slides[job.slide].name) + ' ' + job.name + " count " + date + ' ' + key
            + '\n';
    return QByteArray(job.name) + " library " + date + ' ' + key + '\n';
}

// Writes each slide's whole image, a stretched 600x400 preview and the fiducial files its flags
// ask for, and stops at the first failure. skew grows by 4 per slide, so slide i renders with seed
// + 4i, and its scope fiducials use skew + 6.
bool writeSlides(Writer &out, quint32 seed)
{
    int skew = 0;
    for (const Slide &slide : slides) {
        const QImage whole = renderSlide(wholeWidth, wholeHeight, sections, seed + quint32(skew));
        const QString name = QLatin1String(slide.name);
        if (!out.put(QStringLiteral("whole_slides/") + name, encodeJpeg(whole, 85))
            || !out.put(QStringLiteral("small_slides/") + name,
                encodeJpeg(whole.scaled(smallWidth, smallHeight, Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation),
                    85)))
            return false;
        if (slide.plainFiducials
            && !out.put(QStringLiteral("fiducials/") + name, fiducials(skew, false)))
            return false;
        if (slide.scopeFiducials
            && !out.put(QStringLiteral("fiducials/%1.%2.new").arg(name, QLatin1String(slide.scope)),
                fiducials(skew + 6, true)))
            return false;
        // skew advances even for slides without fiducials, so a slide's numbers depend on its
        // place in slides.
        skew += 4;
    }
    return true;
}

// For each job it writes the stack files and three list files into the job's folder, then appends
// the job's line to the shared lists. The four shared lists are written only after every job has
// succeeded.
bool writeJobs(Writer &out, QRandomGenerator &random)
{
    QByteArray jobList, caseList, userList, strainList;
    for (const Job &job : jobs) {
        const Slide &slide = slides[job.slide];
        const QString folder
            = QLatin1String(job.mode == 1 ? "jobs/" : "cases/") + QLatin1String(job.name);
        QByteArray stackList, badList;
        for (int k = 0; k < job.stacks; ++k) {
            // Stacks spread over the sections, in stage units.
            const QPointF centre = sections.at(k % sections.size());
            // Subtracting 120 and 150 moves the pixel to P1, the stage origin. An offset in [-150,
            // 150) pixels is then scaled by about 268.33 stage units per pixel; for example,
            // centre 1150 with zero offset gives 1030 * 268.33, about 276383.
            const int x = int(
                std::lround((centre.x() - 120 + random.bounded(300.0) - 150) * stagePerPixel));
            const int y = int(
                std::lround((centre.y() - 150 + random.bounded(240.0) - 120) * stagePerPixel));
            const QString line = stackLine(slide.name, x, y);
            stackList += line.toLatin1() + '\n';
            // Only the first stack of each job carries neighbour images.
            const bool neighbours = k == 0;
            // This write bypasses put, so failed is set here by hand; the stacks folder already
            // exists because writeSampleData created it.
            if (!writeStackFileTo(out.root.filePath(QStringLiteral("stacks/") + line),
                    makeStack(slide.name, x, y, neighbours, random))) {
                out.failed = line;
                return false;
            }
        }
        // Two bad positions, one per section, 20 pixels left of its centre and 90 below it. No
        // stack files are written for them.
        for (int k = 0; k < 2; ++k) {
            const QPointF centre = sections.at(k);
            badList += stackLine(slide.name, int((centre.x() - 20) * stagePerPixel),
                           int((centre.y() + 90) * stagePerPixel))
                           .toLatin1()
                + '\n';
        }
        if (!out.put(folder + QStringLiteral("/stacks.txt"), stackList)
            || !out.put(folder + QStringLiteral("/scope.txt"), QByteArray(slide.scope) + '\n')
            || !out.put(folder + QStringLiteral("/bad.txt"), badList))
            return false;
        const QByteArray entry = jobListLine(job);
        (job.mode == 1 ? jobList : caseList) += entry;
        // The demo user's list gets every entry on the first slide, and the strain list gets only
        // the cases on the third slide.
        if (job.slide == 0)
            userList += entry;
        if (job.mode == 2 && job.slide == 2)
            strainList += entry;
    }
    return out.put(QStringLiteral("jobs.txt"), jobList)
        && out.put(QStringLiteral("cases.txt"), caseList)
        && out.put(QStringLiteral("users/demo.txt"), userList)
        && out.put(QStringLiteral("strains/DBA%2F2J.txt"), strainList);
}

bool writePages(Writer &out)
{
    return out.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7")
        && out.put(QStringLiteral("password.txt"), "demo\n")
        && out.put(QStringLiteral("zelva_tutorial.html"),
            "<html><body><h1>Zelva 3-D</h1><p>The stand-in service's tutorial page.</p>"
            "</body></html>\n")
        && out.put(QStringLiteral("register_download.html"),
            "<html><body><h1>Zelva 3-D</h1><p>The stand-in service's download page.</p>"
            "</body></html>\n");
}

} // namespace

// The seed is used twice: once as the generator for the stacks, and once directly for rendering
// the slides.
bool writeSampleData(const QString &dir, quint32 seed, QString *error)
{
    Writer out(dir);
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create ") + dir;
        return false;
    }
    QRandomGenerator random(seed);
    // Needed before writeJobs, which writes stack files there without creating folders.
    if (!out.root.mkpath(QStringLiteral("stacks"))) {
        *error = QStringLiteral("cannot create the stacks folder in ") + dir;
        return false;
    }
    // The && chain stops at the first failing step, so out.failed names the path that broke it.
    if (writePages(out) && writeSlides(out, seed) && writeJobs(out, random))
        return true;
    *error = QStringLiteral("cannot write ") + out.failed;
    return false;
}
