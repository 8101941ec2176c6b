#include "stackneighborwin.h"

#include "windowcaption.h"

#include <array>

StackNeighborWin::StackNeighborWin(
    QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(QLatin1String(name ? name : "StackNeighborWin"));
    setModal(modal);
    setupUi(this);
    languageChange();
    resize(QSize(502, 385).expandedTo(minimumSizeHint()));
    init();
}

void StackNeighborWin::init()
{
    setWindowTitle(versionCaption() + QStringLiteral(" - Stack Neighbor Video"));
}

void StackNeighborWin::updateImage(QVector<QImage> neighborimage)
{
    // The file lists the neighbours row by row without the centre, which is
    // the current stack's preview, handed over last.
    const std::array<StackNeighborView *, 9> tiles { stackNeighborView1, stackNeighborView2,
        stackNeighborView3, stackNeighborView4, stackNeighborView5, stackNeighborView6,
        stackNeighborView7, stackNeighborView8, stackNeighborView9 };
    const std::array<int, 9> imageOfTile { 0, 1, 2, 3, 8, 4, 5, 6, 7 };
    for (int tile = 0; tile < 9; ++tile) {
        // A short vector leaves the missing tiles empty rather than reading past it.
        QImage image = neighborimage.value(imageOfTile[tile]);
        tiles[tile]->tileNumber = tile + 1;
        tiles[tile]->setImage(image);
    }
}

void StackNeighborWin::languageChange()
{
    retranslateUi(this);
    setWindowTitle(QString());
}
