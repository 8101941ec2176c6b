#include "localjobsedit.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using LocalJobsEdit::Line;
using Text = std::string_view;

// The next piece of bytes from pos on, as one read of the file takes it;
// false at the end.
bool nextPiece(const QByteArray &bytes, qsizetype &pos, Text *piece)
{
    if (pos >= bytes.size())
        return false;
    const char *start = bytes.constData() + pos;
    const qsizetype limit = std::min(bytes.size() - pos, qsizetype(LocalJobsFile::maxLineBytes));
    const char *lineFeed = static_cast<const char *>(std::memchr(start, '\n', size_t(limit)));
    const qsizetype length = lineFeed ? lineFeed - start : limit;
    pos += length + (lineFeed ? 1 : 0);
    // A line that fills a read leaves its line feed to the next one, where
    // it would make an empty line naming no stack; it is taken here.
    if (!lineFeed && length == LocalJobsFile::maxLineBytes && pos < bytes.size()
        && bytes.at(pos) == '\n')
        ++pos;
    *piece = Text(start, size_t(length));
    return true;
}

bool before(Text a, Text b)
{
    return QString::localeAwareCompare(QString::fromLatin1(a.data(), qsizetype(a.size())),
               QString::fromLatin1(b.data(), qsizetype(b.size())))
        < 0;
}

Text textOf(const QByteArray &bytes)
{
    return Text(bytes.constData(), size_t(bytes.size()));
}

// A new job and its stacks, in list order.
struct NewJob {
    Text name;
    std::vector<Text> stacks;
};

// The edit's names as the file holds them, Latin-1 bytes that the texts of
// the edit point into.
struct EditTexts {
    explicit EditTexts(const LocalJobsEdit::Edit &edit)
    {
        for (const LocalJob &job : edit.stacks) {
            names.append(LocalJobsFile::storedJobName(job.name).toLatin1());
            QList<QByteArray> bytes;
            for (const QString &stack : job.stacks)
                bytes.append(stack.toLatin1());
            stacks.append(bytes);
        }
    }
    QList<QByteArray> names;
    QList<QList<QByteArray>> stacks;
};

class Editor {
public:
    Editor(const QByteArray &bytes, const LocalJobsEdit::Edit &edit)
        : m_lines(LocalJobsEdit::lines(bytes)), m_removed(m_lines.size(), false), m_texts(edit)
    {
        if (edit.placing == LocalJobsEdit::Placing::Filed)
            takeOutMisplaced();
        else
            skipListed();
        placeAdditions();
    }

    bool changed() const { return m_changed; }
    QByteArray written() const;

private:
    void takeOutMisplaced();
    void skipListed();
    void addWanted(Text job, Text stack);
    void placeAdditions();
    std::vector<size_t> remainingJobs() const;
    // Hands visit(text, job) every line of the result in order.
    template <typename Visit> void forEachLine(Visit visit) const;

    std::vector<Line> m_lines;
    std::vector<bool> m_removed;
    EditTexts m_texts;
    bool m_changed = false;
    // Stacks that keep their line.
    std::unordered_set<Text> m_placed;
    // What is still to be added, each job once, in the edit's order.
    std::vector<std::pair<Text, std::vector<Text>>> m_additions;
    // New lines, each before the line of its index (the end for the last).
    std::vector<std::pair<size_t, Text>> m_newStacks;
    std::vector<std::pair<size_t, NewJob>> m_newJobs;
};

void Editor::addWanted(Text job, Text stack)
{
    auto entry = std::find_if(m_additions.begin(), m_additions.end(),
        [job](const std::pair<Text, std::vector<Text>> &a) { return a.first == job; });
    if (entry == m_additions.end())
        entry = m_additions.insert(m_additions.end(), { job, {} });
    entry->second.push_back(stack);
}

void Editor::takeOutMisplaced()
{
    std::unordered_map<Text, Text> wanted;
    for (qsizetype j = 0; j < m_texts.names.size(); ++j) {
        for (const QByteArray &stack : m_texts.stacks.at(j))
            wanted.emplace(textOf(stack), textOf(m_texts.names.at(j)));
    }
    std::unordered_set<Text> jobNames;
    size_t job = 0;
    bool firstOfName = false;
    std::vector<size_t> kept(m_lines.size(), 0);
    std::vector<bool> lost(m_lines.size(), false);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.job) {
            job = i;
            firstOfName = jobNames.insert(line.text).second;
            continue;
        }
        const auto want = wanted.find(line.text);
        if (want == wanted.end()
            || (firstOfName && want->second == m_lines[job].text
                && m_placed.insert(line.text).second)) {
            ++kept[job];
            continue;
        }
        m_removed[i] = true;
        lost[job] = true;
        m_changed = true;
    }
    // A job that the move leaves without stacks goes.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].job && lost[i] && kept[i] == 0)
            m_removed[i] = true;
    }
    for (qsizetype j = 0; j < m_texts.names.size(); ++j) {
        const Text name = textOf(m_texts.names.at(j));
        for (const QByteArray &stack : m_texts.stacks.at(j)) {
            const Text text = textOf(stack);
            if (wanted.at(text) == name && m_placed.insert(text).second)
                addWanted(name, text);
        }
    }
}

void Editor::skipListed()
{
    std::unordered_set<Text> candidates;
    for (const QList<QByteArray> &stacks : std::as_const(m_texts.stacks)) {
        for (const QByteArray &stack : stacks)
            candidates.insert(textOf(stack));
    }
    for (const Line &line : m_lines) {
        if (!line.job && candidates.count(line.text))
            m_placed.insert(line.text);
    }
    for (qsizetype j = 0; j < m_texts.names.size(); ++j) {
        for (const QByteArray &stack : m_texts.stacks.at(j)) {
            if (m_placed.insert(textOf(stack)).second)
                addWanted(textOf(m_texts.names.at(j)), textOf(stack));
        }
    }
}

std::vector<size_t> Editor::remainingJobs() const
{
    std::vector<size_t> jobs;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].job && !m_removed[i])
            jobs.push_back(i);
    }
    return jobs;
}

void Editor::placeAdditions()
{
    if (m_additions.empty())
        return;
    m_changed = true;
    const std::vector<size_t> jobs = remainingJobs();
    for (auto &addition : m_additions) {
        // A lambda cannot capture a structured binding before C++20.
        const auto &name = addition.first;
        auto &stacks = addition.second;
        std::stable_sort(stacks.begin(), stacks.end(), before);
        const auto target = std::find_if(
            jobs.cbegin(), jobs.cend(), [&](size_t i) { return m_lines[i].text == name; });
        if (target == jobs.cend()) {
            // After every job that does not come after it.
            const auto place = std::upper_bound(jobs.cbegin(), jobs.cend(), name,
                [this](Text n, size_t i) { return before(n, m_lines[i].text); });
            m_newJobs.push_back(
                { place == jobs.cend() ? m_lines.size() : *place, NewJob { name, stacks } });
            continue;
        }
        // Among the job's stack lines, after every one that does not come
        // after the new stack.
        size_t end = *target + 1;
        std::vector<size_t> own;
        for (; end < m_lines.size() && !m_lines[end].job; ++end)
            own.push_back(end);
        for (const Text stack : stacks) {
            const auto place = std::upper_bound(own.cbegin(), own.cend(), stack,
                [this](Text s, size_t i) { return before(s, m_lines[i].text); });
            m_newStacks.push_back({ place == own.cend() ? end : *place, stack });
        }
    }
    // Several at one place keep their order: stacks first, then new jobs.
    const auto byPlace = [](const auto &a, const auto &b) { return a.first < b.first; };
    std::stable_sort(m_newStacks.begin(), m_newStacks.end(), byPlace);
    std::stable_sort(m_newJobs.begin(), m_newJobs.end(), [](const auto &a, const auto &b) {
        return a.first < b.first || (a.first == b.first && before(a.second.name, b.second.name));
    });
}

QByteArray Editor::written() const
{
    // Sized first and filled in place: one copy of each line.
    qsizetype size = 1;
    const auto count
        = [&size](Text text, bool job) { size += qsizetype(text.size()) + (job ? 2 : 1); };
    forEachLine(count);
    QByteArray out(size, Qt::Uninitialized);
    char *at = out.data();
    forEachLine([&at](Text text, bool job) {
        if (job)
            *at++ = '*';
        std::memcpy(at, text.data(), text.size());
        at += text.size();
        *at++ = '\n';
    });
    *at = ';';
    return out;
}

template <typename Visit> void Editor::forEachLine(Visit visit) const
{
    auto newStack = m_newStacks.cbegin();
    auto newJob = m_newJobs.cbegin();
    for (size_t i = 0; i <= m_lines.size(); ++i) {
        for (; newStack != m_newStacks.cend() && newStack->first == i; ++newStack)
            visit(newStack->second, false);
        for (; newJob != m_newJobs.cend() && newJob->first == i; ++newJob) {
            visit(newJob->second.name, true);
            for (const Text stack : newJob->second.stacks)
                visit(stack, false);
        }
        if (i < m_lines.size() && !m_removed[i])
            visit(m_lines[i].text, m_lines[i].job);
    }
}

} // namespace

namespace LocalJobsEdit {

std::vector<Line> lines(const QByteArray &bytes)
{
    std::vector<Line> found;
    // Lines of a lab's list run to some twenty bytes.
    found.reserve(size_t(bytes.size() / 16));
    qsizetype pos = 0;
    Text piece;
    while (nextPiece(bytes, pos, &piece)) {
        const bool job = !piece.empty() && piece.front() == '*';
        if (found.empty() && !job)
            break;
        if (!piece.empty() && piece.front() == ';')
            break;
        if (job) {
            const Text rest = piece.substr(1);
            piece = rest.substr(0, rest.find('*'));
        }
        found.push_back({ piece, job });
    }
    return found;
}

QByteArray edited(const QByteArray &bytes, const Edit &edit)
{
    const Editor editor(bytes, edit);
    return editor.changed() ? editor.written() : QByteArray();
}

} // namespace LocalJobsEdit
