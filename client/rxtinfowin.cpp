/*
 * A dialog that is given a slide name, looks up that slide's row in the slide database and shows
 * the row as plain text. setInfo stores the name, sets the window title and then fetches, so
 * fetchInfo depends on slide having been set first.
 */
#include "rxtinfowin.h"

#include "slidedatabase.h"

rxtInfoWin::rxtInfoWin(QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    if (name)
        setObjectName(QLatin1String(name));
    setModal(modal);
    setupUi(this);
    languageChange();
    // The dialog is never sized below the layout's minimum size hint.
    resize(QSize(292, 285).expandedTo(minimumSizeHint()));
}

void rxtInfoWin::languageChange()
{
    retranslateUi(this);
}

void rxtInfoWin::setInfo(QString s)
{
    slide = s;
    setWindowTitle(QStringLiteral("Retrieve \"") + s + QStringLiteral("\" in RXT..."));
    fetchInfo();
}

void rxtInfoWin::fetchInfo()
{
    const SlideDatabase db;
    // Without an open database the text field keeps its previous contents.
    if (!db.isOpen())
        return;
    // The last character is the slide letter; what stands before it, the
    // celloidin ID (12A: ID 12, letter A).
    const QString celloidinId = slide.left(qMax(0, slide.size() - 1));
    const QString slideLetter = slide.right(1);
    const QStringList record
        = db.lastRow(QStringLiteral("SELECT strain, cutting_plane, age, sex, weight, brain_weight "
                                    "FROM rxtfp31 WHERE celloidin_id = ? AND slide_letter = ?"),
                { celloidinId, slideLetter })
              .value_or(QStringList(6));

    QString text;
    text += QStringLiteral("Strain: ") + record.at(0) + QStringLiteral("\n\n");
    text += QStringLiteral("Cutting Plane: ") + record.at(1) + QStringLiteral("\n\n");
    text += QStringLiteral("Age: ") + record.at(2) + QStringLiteral(" days\n\n");
    text += QStringLiteral("Sex: ") + record.at(3) + QStringLiteral("\n\n");
    text += QStringLiteral("Body Weight: ") + record.at(4) + QStringLiteral(" g\n\n");
    text += QStringLiteral("Brain Weight: ") + record.at(5) + QStringLiteral(" mg\n\n");
    text += QStringLiteral("Celloidin ID: ") + slide;
    rxtEdit->setPlainText(text);
}
