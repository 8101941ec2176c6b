/*
 * Checks how each neighbour tile contrast-stretches its image and how the window lays out and
 * fills its nine tiles. A tile's setImage keeps the given image as sourceImage, derives
 * per-channel low, high and range bounds, and builds shownImage from them. The window's
 * updateImage takes nine images, hands one to each tile and numbers the tiles. Pixel checks read
 * shownImage directly, or grab the tile as painted when the drawing itself matters.
 */
#include "stackneighborview.h"
#include "stackneighborwin.h"

#include <QImage>
#include <QTest>

// Each slot builds its own tile or window, so no state carries over between cases.
class TestStackNeighbor : public QObject {
    Q_OBJECT

private:
    static QImage filled(int width, int height, QRgb colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
    static QImage redRamp()
    {
        // Red 20 and 220 on more than 50 pixels each, 120 on a few.
        QImage image = filled(200, 2, qRgb(20, 0, 0));
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, 1, qRgb(220, 0, 0));
        // A single pixel of 120 sets no bound, but it still lands between the bounds and shows the
        // scaling between them.
        image.setPixel(0, 0, qRgb(120, 0, 0));
        return image;
    }
    // Red pixels of the tile as drawn, within rect.
    static int redPixels(StackNeighborView *tile, const QRect &rect)
    {
        // grab() paints the widget as shown, overlaid texts included, so red counts come from the
        // drawn tile rather than from shownImage.
        const QImage shot = tile->grab().toImage();
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                // Glyph edges are blended with the black tile.
                if (qRed(pixel) > 100 && qGreen(pixel) < 40 && qBlue(pixel) < 40)
                    ++count;
            }
        return count;
    }

private slots:
    void stretchBoundsAndValues_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QList<int>>("bounds"); // low, high, range of red, green, blue
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QRgb>("shown");

        // With low equal to high the range is expected to be 1 rather than 0, so 90 maps to (90 -
        // 90) * 255 / 1 = 0.
        QTest::newRow("uniform grey turns black")
            << filled(200, 1, qRgb(90, 90, 90)) << QList<int> { 90, 90, 1, 90, 90, 1, 90, 90, 1 }
            << QPoint(5, 0) << qRgb(0, 0, 0);
        const QImage ramp = redRamp();
        QTest::newRow("red 20 to 0") << ramp << QList<int> { 20, 220, 200, 0, 0, 1, 0, 0, 1 }
                                     << QPoint(5, 0) << qRgb(0, 0, 0);
        // (120 - 20) * 255 / 200 is 127.5, and the expected 127 shows the result is truncated, not
        // rounded.
        QTest::newRow("red 120 to 127, truncated")
            << ramp << QList<int> { 20, 220, 200, 0, 0, 1, 0, 0, 1 } << QPoint(0, 0)
            << qRgb(127, 0, 0);
        // (220 - 20) * 255 / 200 is exactly 255, the top of the scale.
        QTest::newRow("red 220 to 255") << ramp << QList<int> { 20, 220, 200, 0, 0, 1, 0, 0, 1 }
                                        << QPoint(5, 1) << qRgb(255, 0, 0);

        // Green and blue each sit on 40 pixels only: no bound, so 0 stays 0
        // and anything else becomes 255.
        QImage sparse = filled(200, 1, qRgb(0, 0, 0));
        for (int x = 0; x < 40; ++x)
            sparse.setPixel(x, 0, qRgb(0, 7, 200));
        QTest::newRow("channel without populated values, value kept at 0")
            << sparse << QList<int> { 0, 0, 1, 0, 0, 1, 0, 0, 1 } << QPoint(100, 0)
            << qRgb(0, 0, 0);
        QTest::newRow("channel without populated values, others to 255")
            << sparse << QList<int> { 0, 0, 1, 0, 0, 1, 0, 0, 1 } << QPoint(3, 0)
            << qRgb(0, 255, 255);

        // Red 5 on 100 pixels and 0 on the other 100; both are populated, yet the expected low is
        // 5.
        QImage zeroAndFive = filled(200, 1, qRgb(0, 0, 0));
        for (int x = 0; x < 100; ++x)
            zeroAndFive.setPixel(x, 0, qRgb(5, 0, 0));
        // The probe's red 0 is below the low of 5, so it is expected to clamp to 0.
        QTest::newRow("values 0 and 5 populated give low and high 5")
            << zeroAndFive << QList<int> { 5, 5, 1, 0, 0, 1, 0, 0, 1 } << QPoint(150, 0)
            << qRgb(0, 0, 0);
    }

    void stretchBoundsAndValues()
    {
        QFETCH(QImage, image);
        QFETCH(QList<int>, bounds);
        QFETCH(QPoint, probe);
        QFETCH(QRgb, shown);
        StackNeighborView tile;
        tile.setImage(image);
        // The bounds are read straight from the tile's members, so this test depends on their
        // names and on being able to access them.
        const QList<int> actual { tile.lowR, tile.highR, tile.rangeR, tile.lowG, tile.highG,
            tile.rangeG, tile.lowB, tile.highB, tile.rangeB };
        QCOMPARE(actual, bounds);
        QCOMPARE(tile.shownImage.pixel(probe), shown);
        // The stretch must leave the source untouched, since the tile keeps it alongside the shown
        // copy.
        QCOMPARE(tile.sourceImage.pixel(probe), image.pixel(probe));
    }

    void largeImageIsStretchedOnlyInItsTopLeft640By480()
    {
        // Even rows are 160 and odd rows 60, so within the stretched area the bounds are 60 and
        // 160, with a range of 100.
        QImage image = filled(800, 600, qRgb(60, 60, 60));
        for (int y = 0; y < 600; y += 2)
            for (int x = 0; x < 800; ++x)
                image.setPixel(x, y, qRgb(160, 160, 160));
        StackNeighborView tile;
        tile.resize(160, 120);
        tile.setImage(image);
        QCOMPARE(tile.shownImage.size(), QSize(800, 600));
        // Row 478 is even (160 becomes 255) and row 479 is odd (60 becomes 0); column 639 and row
        // 479 are the last ones inside the 640 by 480 area.
        QCOMPARE(tile.shownImage.pixel(639, 478), qRgb(255, 255, 255));
        QCOMPARE(tile.shownImage.pixel(639, 479), qRgb(0, 0, 0));
        // Just past the area on either axis, pixels keep their source values.
        QCOMPARE(tile.shownImage.pixel(640, 0), qRgb(160, 160, 160));
        QCOMPARE(tile.shownImage.pixel(0, 480), qRgb(160, 160, 160));
        QCOMPARE(tile.shownImage.pixel(700, 599), qRgb(60, 60, 60));
        // Drawn scaled into the tile: its bottom right shows the unstretched part.
        const QImage shot = tile.grab().toImage();
        // The tile's corner averages source rows of 60 and 160, so it shows a grey strictly
        // between black and white, which it would not do if that part had been stretched.
        QVERIFY(qGray(shot.pixel(155, 115)) > 40 && qGray(shot.pixel(155, 115)) < 200);
    }

    void narrowImagesStayUnstretchedWithANote_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("159 pixels wide") << filled(159, 100, qRgb(90, 90, 90));
        QTest::newRow("null image") << QImage();
    }

    void narrowImagesStayUnstretchedWithANote()
    {
        QFETCH(QImage, image);
        StackNeighborView tile;
        // ignoreMessage also makes the test fail if the message is never logged, so both the null
        // image and the 159-pixel image must produce the note.
        QTest::ignoreMessage(
            QtDebugMsg, "Neighbor image narrower than 160 pixels: shown without contrast stretch");
        tile.setImage(image);
        QCOMPARE(tile.shownImage.isNull(), image.isNull());
        if (!image.isNull())
            QCOMPARE(tile.shownImage.pixel(10, 10), qRgb(90, 90, 90));
    }

    void imagesFrom160PixelsWideAreStretched()
    {
        StackNeighborView tile;
        QImage image = filled(160, 100, qRgb(90, 90, 90));
        tile.setImage(image);
        // At 160 pixels wide the stretch applies, and the uniform image turns black.
        QCOMPARE(tile.shownImage.pixel(10, 10), qRgb(0, 0, 0));
    }

    void windowPlacesNineTiles()
    {
        StackNeighborWin window;
        QCOMPARE(window.objectName(), QStringLiteral("StackNeighborWin"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zelva 3-D 1.7 - Stack Neighbor Video"));
        QVERIFY(window.width() >= 502 && window.height() >= 385);
        // A 3 by 3 grid with steps of 160 across and 120 down from (10, 10), which matches each
        // tile's 160 by 120 size.
        const QList<QPoint> places { { 10, 10 }, { 170, 10 }, { 330, 10 }, { 10, 130 },
            { 170, 130 }, { 330, 130 }, { 10, 250 }, { 170, 250 }, { 330, 250 } };
        for (int i = 0; i < 9; ++i) {
            auto *tile = window.findChild<StackNeighborView *>(
                QStringLiteral("stackNeighborView%1").arg(i + 1));
            QVERIFY(tile);
            QCOMPARE(tile->geometry(), QRect(places.at(i), QSize(160, 120)));
            // A tile has no number until updateImage gives it one.
            QCOMPARE(tile->tileNumber, 0);
        }
    }

    void updateImagePutsThePreviewInTheCentre()
    {
        StackNeighborWin window;
        QVector<QImage> images;
        for (int i = 0; i < 9; ++i)
            images << filled(200, 150, qRgb(10 * i, 0, 0));
        window.updateImage(images);
        // The last of the nine images, the preview, goes to tile 5 in the middle; the other eight
        // fill the rest in order.
        const QList<int> imageOfTile { 0, 1, 2, 3, 8, 4, 5, 6, 7 };
        for (int i = 0; i < 9; ++i) {
            auto *tile = window.findChild<StackNeighborView *>(
                QStringLiteral("stackNeighborView%1").arg(i + 1));
            QCOMPARE(tile->tileNumber, i + 1);
            QCOMPARE(tile->sourceImage, images.at(imageOfTile.at(i)));
        }
    }

    void onlyTheCentreTileSaysCurrentStack()
    {
        StackNeighborWin window;
        // Uniform images stretch to black, so only the red texts show.
        window.updateImage(QVector<QImage>(9, filled(200, 150, qRgb(90, 90, 90))));
        // These rectangles are in the tile's own coordinates, which puts the number above the
        // caption.
        const QRect numberArea(78, 45, 30, 18);
        const QRect captionArea(38, 85, 110, 20);
        for (int i = 1; i <= 9; ++i) {
            auto *tile = window.findChild<StackNeighborView *>(
                QStringLiteral("stackNeighborView%1").arg(i));
            QVERIFY2(redPixels(tile, numberArea) > 0, qPrintable(QString::number(i)));
            // Every tile draws its number, but only tile 5 draws the caption.
            QCOMPARE(redPixels(tile, captionArea) > 0, i == 5);
        }
    }
};

QTEST_MAIN(TestStackNeighbor)
#include "tst_stackneighbor.moc"
