/*
 * Exercises the ImageWindow dialog in two stages. First, on a fresh window with no stack opened,
 * it checks each child's place, text and font, the window's own settings, the layout tree of the
 * counting controls, and focus policy and tab order. Then, on windows opened from the two stack
 * files that initTestCase writes once into folder, it checks the preview after opening, the switch
 * to counting mode on "Load Stack", "Clear", combo choices, keys and "Display Neighbor". Every
 * test builds its own window, so no window state carries from one test to the next. countingNames
 * and settingsNames are the two groups of controls whose visibility swaps between the modes.
 */
#include "tst_imagewindow_fixture.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QToolButton>

// The form, settings mode, "Load Stack", "Clear", keys and "Display Neighbor".
class TestImageWindow : public QObject {
    Q_OBJECT

    StackFolder folder;
    // Written once by initTestCase and opened afresh by most tests; it has no neighbour images, so
    // "Display Neighbor" has to warn.
    QString plainStack; // 40 images
    // Built by makeTestStack(40, true); the tests expect the neighbour JPEGs at indices 40 to 47,
    // after the 40 stack images.
    QString neighborStack; // 40 images and 8 neighbours

    // Controls shown only in counting mode: hidden after opening and shown once "Load Stack" is
    // clicked. The order matters, because the load test compares the names it collects, in this
    // order, with this list.
    static const QStringList &countingNames()
    {
        static const QStringList names { "relZtextLabel", "relZLabel", "micronLabel", "saveButton",
            "saveStackButton", "zerozButton", "stackSlider", "clearButton", "depthLabel",
            "depthFocusLabel", "changeDepthButton", "depthSlider", "colorLabel", "colorCombo",
            "connectEndsCheck" };
        return names;
    }
    // Controls shown only in settings mode, the opposite of countingNames. The load test compares
    // the controls hidden at emission with this list as it stands, so the order counts here too.
    static const QStringList &settingsNames()
    {
        static const QStringList names { "brightnessSlider", "brightnessLabel", "contrastCheck",
            "invertCheck", "channelCombo", "filterCombo", "clearSettingsButton", "neighborButton",
            "loadButton" };
        return names;
    }
    // Finds a descendant widget by object name anywhere under the window. qFatal ends the whole
    // run instead of returning null, so callers use the result without checking it.
    static QWidget *child(ImageWindow *window, const QString &name)
    {
        auto *widget = window->findChild<QWidget *>(name);
        if (!widget)
            qFatal("no child %s", qPrintable(name));
        return widget;
    }
    // Gives the text of a label or of any button, check boxes included; for other widgets, such as
    // sliders and combos, it gives an empty string, which is why their data rows expect "".
    static QString textOf(QWidget *widget)
    {
        if (auto *label = qobject_cast<QLabel *>(widget))
            return label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return button->text();
        return QString();
    }

private slots:
    // Runs once before any test, so each stack is written to disk only once and all tests share
    // the two paths.
    void initTestCase()
    {
        plainStack = folder.write(makeTestStack(40, false), "plain");
        neighborStack = folder.write(makeTestStack(40, true), "neighbors");
    }

    // Gives one row per child: its object name, the geometry it should have when placed directly
    // on the window, its text, and whether the first font family is "Helvetica [Adobe]".
    void formChildren_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place"); // null: placed by a layout
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("helvetica");
        // A default QRect is null, so formChildren checks only the parent of these widgets, not
        // their geometry.
        const QRect byLayout;
        QTest::newRow("changeSettingsButton")
            << "changeSettingsButton" << QRect(540, 560, 110, 30) << "Change Settings" << false;
        QTest::newRow("veloriaStack") << "veloriaStack" << QRect(10, 10, 640, 480) << "" << false;
        QTest::newRow("relZtextLabel")
            << "relZtextLabel" << byLayout << "Relative Z Coordinate:" << true;
        QTest::newRow("relZLabel") << "relZLabel" << byLayout << "" << false;
        QTest::newRow("micronLabel") << "micronLabel" << byLayout << "µm" << true;
        QTest::newRow("saveButton") << "saveButton" << byLayout << "Save Current Image" << false;
        QTest::newRow("saveStackButton")
            << "saveStackButton" << byLayout << "Save Entire Stack" << false;
        QTest::newRow("zerozButton") << "zerozButton" << byLayout << "Zero Z" << false;
        QTest::newRow("clearButton") << "clearButton" << byLayout << "Clear Count" << false;
        QTest::newRow("depthLabel") << "depthLabel" << byLayout << "Depth of Field: " << true;
        QTest::newRow("depthFocusLabel") << "depthFocusLabel" << byLayout << "1" << false;
        QTest::newRow("changeDepthButton")
            << "changeDepthButton" << byLayout << "Change Depth" << false;
        QTest::newRow("colorLabel") << "colorLabel" << byLayout << "Mark color:" << true;
        QTest::newRow("connectEndsCheck")
            << "connectEndsCheck" << byLayout << "Connect Ends" << true;
        QTest::newRow("brightnessSlider")
            << "brightnessSlider" << QRect(170, 540, 351, 20) << "" << false;
        QTest::newRow("brightnessLabel")
            << "brightnessLabel" << QRect(97, 538, 70, 20) << "Brightness:" << true;
        QTest::newRow("contrastCheck")
            << "contrastCheck" << QRect(11, 550, 80, 18) << "Contrast  " << true;
        QTest::newRow("invertCheck") << "invertCheck" << QRect(11, 579, 80, 18) << "Invert" << true;
        QTest::newRow("clearSettingsButton")
            << "clearSettingsButton" << QRect(384, 574, 137, 30) << "Clear" << false;
        QTest::newRow("neighborButton")
            << "neighborButton" << QRect(110, 574, 137, 30) << "Display Neighbor" << false;
        QTest::newRow("loadButton")
            << "loadButton" << QRect(247, 574, 137, 30) << "Load Stack" << false;
        QTest::newRow("channelCombo") << "channelCombo" << QRect(537, 553, 110, 22) << "" << false;
        QTest::newRow("filterCombo") << "filterCombo" << QRect(537, 580, 110, 22) << "" << false;
    }

    // No stack is opened here, so every value checked is what the form sets up on its own.
    void formChildren()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QFETCH(bool, helvetica);
        WindowPtr owner(new ImageWindow);
        ImageWindow &window = *owner;
        QWidget *widget = child(&window, name);
        // A widget with a given place sits directly on the window at that fixed geometry. Any
        // other widget lives inside the layout110 container, whose layout sets its geometry, so
        // for those only the parent is checked.
        if (!place.isNull()) {
            QCOMPARE(widget->parentWidget(), &window);
            QCOMPARE(widget->geometry(), place);
        } else {
            QCOMPARE(widget->parentWidget(), child(&window, "layout110"));
        }
        QCOMPARE(textOf(widget), text);
        // families().value(0) gives an empty string when the font lists no family, so that case
        // counts as not Helvetica.
        QCOMPARE(
            widget->font().families().value(0) == QLatin1String("Helvetica [Adobe]"), helvetica);
    }

    // Checks the window-level properties and the ranges of the controls before any stack is
    // opened. statWindow and neighborWindow already exist at this point, with no parent and
    // hidden, so each is a top-level window of its own.
    void formSettings()
    {
        WindowPtr owner(new ImageWindow);
        ImageWindow &window = *owner;
        QCOMPARE(window.objectName(), QStringLiteral("ImageWindow"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Image Stack"));
        QCOMPARE(window.minimumSize(), QSize(660, 0));
        QCOMPARE(window.maximumSize(), QSize(660, 800));
        // The height of 641 lies within the minimum of 0 and the maximum of 800, and the width is
        // pinned at 660 by both limits.
        QCOMPARE(window.size(), QSize(660, 641));
        QCOMPARE(window.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(child(&window, "layout110")->geometry(), QRect(10, 520, 640, 110));
        QCOMPARE(window.veloriaStack->minimumSize(), QSize(640, 480));
        QCOMPARE(window.veloriaStack->maximumSize(), QSize(640, 480));
        QCOMPARE(window.stackSlider->minimum(), 0);
        QCOMPARE(window.stackSlider->maximum(), 39);
        QCOMPARE(window.depthSlider->minimum(), 1);
        QCOMPARE(window.depthSlider->maximum(), 20);
        QCOMPARE(window.depthSlider->pageStep(), 10);
        QCOMPARE(window.depthSlider->tickPosition(), QSlider::NoTicks);
        QCOMPARE(window.brightnessSlider->minimum(), 20);
        QCOMPARE(window.brightnessSlider->maximum(), 200);
        QCOMPARE(window.brightnessSlider->value(), 100);
        QVERIFY(window.contrastCheck->isChecked());
        QVERIFY(!window.invertCheck->isChecked());
        QVERIFY(window.connectEndsCheck->isChecked());
        QCOMPARE(window.depthFocusLabel->font().pointSize(), 10);
        QCOMPARE(window.relZLabel->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(window.relZLabel->minimumSize(), QSize(35, 25));
        // Collects the item texts in index order, so the comparisons below check the order of the
        // items as well as their names.
        const auto items = [](QComboBox *combo) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
            return texts;
        };
        QCOMPARE(items(window.colorCombo), QStringList({ "White", "Inverse", "Red", "Green" }));
        QCOMPARE(items(window.channelCombo),
            QStringList({ "All Channels", "Red Channel", "Green Channel", "Blue Channel" }));
        QCOMPARE(items(window.filterCombo),
            QStringList({ "No Filter", "Red Filter", "Green Filter", "Blue Filter" }));
        // The committed depth starts at 1, the same as the depth slider's minimum.
        QCOMPARE(window.committedDepth, 1);
        QVERIFY(window.statWindow && window.neighborWindow);
        QVERIFY(!window.statWindow->parent() && !window.neighborWindow->parent());
        QVERIFY(window.statWindow->isHidden() && window.neighborWindow->isHidden());
    }

    // Walks the box layouts inside layout110: the vertical top layout holds three horizontal rows,
    // and some rows hold nested boxes.
    void countingControlsLayoutTree()
    {
        WindowPtr owner(new ImageWindow);
        ImageWindow &window = *owner;
        auto *top = qobject_cast<QVBoxLayout *>(child(&window, "layout110")->layout());
        QVERIFY(top);
        QCOMPARE(top->contentsMargins(), QMargins(11, 11, 11, 11));
        QCOMPARE(top->spacing(), 6);
        // Each row or group, with what it holds in order.
        const QList<QPair<QString, QStringList>> tree {
            { "layout105", { "layout103", "layout104" } },
            { "layout103", { "relZtextLabel", "relZLabel", "micronLabel" } },
            { "layout104", { "saveButton", "saveStackButton", "zerozButton" } },
            { "Layout24", { "stackSlider", "clearButton" } },
            { "layout109", { "layout108", "layout106", "layout107", "connectEndsCheck" } },
            { "layout108", { "depthLabel", "depthFocusLabel" } },
            { "layout106", { "changeDepthButton", "depthSlider" } },
            { "layout107", { "colorLabel", "colorCombo" } },
        };
        // Each box is found by name anywhere under the window. Each entry is read as either a
        // widget or a nested layout, and the entries are compared by name and in order.
        for (const auto &[name, members] : tree) {
            auto *box = window.findChild<QHBoxLayout *>(name);
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->contentsMargins(), QMargins());
            QCOMPARE(box->spacing(), 6);
            QStringList held;
            for (int i = 0; i < box->count(); ++i) {
                QLayoutItem *item = box->itemAt(i);
                held << (item->widget() ? item->widget()->objectName()
                                        : item->layout()->objectName());
            }
            QCOMPARE(held, members);
        }
        // Each entry of the top layout is read as a layout, which is what the expected list of row
        // names requires.
        QStringList rows;
        for (int i = 0; i < top->count(); ++i)
            rows << top->itemAt(i)->layout()->objectName();
        QCOMPARE(rows, QStringList({ "layout105", "Layout24", "layout109" }));
    }

    // Only the two sliders and contrastCheck may take focus; every other control listed must have
    // NoFocus.
    void focusAndTabOrder()
    {
        WindowPtr owner(new ImageWindow);
        ImageWindow &window = *owner;
        for (const char *name : { "stackSlider", "depthSlider", "contrastCheck" })
            QVERIFY2(child(&window, name)->focusPolicy() != Qt::NoFocus, name);
        for (const char *name : { "saveButton", "clearButton", "zerozButton", "relZLabel",
                 "relZtextLabel", "changeSettingsButton", "invertCheck", "brightnessSlider",
                 "brightnessLabel", "loadButton", "neighborButton", "saveStackButton",
                 "filterCombo", "channelCombo", "clearSettingsButton", "colorCombo",
                 "connectEndsCheck", "changeDepthButton", "depthFocusLabel" })
            QVERIFY2(child(&window, name)->focusPolicy() == Qt::NoFocus, name);
        // nextInFocusChain follows the chain whatever each widget's focus policy is, so NoFocus
        // widgets such as zerozButton still appear in the expected order.
        const QStringList order { "stackSlider", "zerozButton", "changeSettingsButton",
            "clearButton", "contrastCheck", "channelCombo", "filterCombo", "clearSettingsButton",
            "brightnessSlider", "invertCheck", "loadButton" };
        // Compares each name with the one that follows it: 11 names give 10 checks.
        for (int i = 0; i + 1 < order.size(); ++i)
            QCOMPARE(
                child(&window, order.at(i))->nextInFocusChain()->objectName(), order.at(i + 1));
    }

    // Opening a stack only previews it. The stack widget holds a single image, whose unprocessed
    // reference equals JPEG 19 decoded. The depth slider's maximum drops from 20 to 19, and the
    // window stays in settings mode with countingMode 0.
    void afterLoadTempTheWindowPreviewsImage19()
    {
        WindowPtr window = openWindow(plainStack);
        QCOMPARE(window->stackSlider->minimum(), 0);
        QCOMPARE(window->stackSlider->maximum(), 39);
        QCOMPARE(window->depthSlider->minimum(), 1);
        QCOMPARE(window->depthSlider->maximum(), 19);
        QCOMPARE(window->veloriaStack->images.size(), 1);
        // Both sides are converted to RGB32 so that only the pixels are compared, not the storage
        // format.
        QCOMPARE(window->veloriaStack->referenceImage.convertToFormat(QImage::Format_RGB32),
            decoded(makeTestStack(40, false).jpegs.at(19)));
        QCOMPARE(window->stackInfo.imageCount, 40);
        QVERIFY(window->isVisible());
        QVERIFY(window->statWindow->isVisible());
        QVERIFY(window->neighborWindow->isHidden());
        for (const QString &name : countingNames())
            QVERIFY2(child(window.get(), name)->isHidden(), qPrintable(name));
        for (const QString &name : settingsNames())
            QVERIFY2(child(window.get(), name)->isVisible(), qPrintable(name));
        QVERIFY(window->changeSettingsButton->isHidden());
        QCOMPARE(window->veloriaStack->countingMode, 0);
    }

    // Proves that the switch to counting mode happens before sendSettings is emitted. The lambda
    // is connected before the spy and records, at the moment of emission, which controls are
    // visible, which widget has focus and the counting mode.
    void loadStackSwitchesToCountingModeBeforeTheSettingsGoOut()
    {
        WindowPtr window = openWindow(plainStack);
        // These values are set before the click so that the emitted settings must carry them: 150
        // and 2 appear in the payload checked below.
        window->brightnessSlider->setValue(150);
        window->channelCombo->setCurrentIndex(2);
        QStringList hiddenAtEmission;
        QStringList shownAtEmission;
        QWidget *focusAtEmission = nullptr;
        int modeAtEmission = -1;
        connect(window->veloriaStack, &VeloriaStack::sendSettings, window.get(), [&] {
            for (const QString &name : settingsNames() + countingNames())
                (child(window.get(), name)->isVisible() ? shownAtEmission : hiddenAtEmission)
                    << name;
            focusAtEmission = window->focusWidget();
            modeAtEmission = window->veloriaStack->countingMode;
        });
        QSignalSpy settings(window->veloriaStack, &VeloriaStack::sendSettings);

        QTest::mouseClick(window->loadButton, Qt::LeftButton);

        QCOMPARE(settings.count(), 1);
        // 150 and 2 are the values set above; true is contrastCheck's default state, and
        // invertCheck starts unchecked.
        QCOMPARE(settings.at(0), QVariantList({ 150, 2, true, 0, false }));
        QCOMPARE(hiddenAtEmission, settingsNames());
        QCOMPARE(shownAtEmission, countingNames());
        QCOMPARE(focusAtEmission, window->stackSlider);
        QCOMPARE(modeAtEmission, 1);
        // The preview is gone; the timed load fills the stack again.
        QVERIFY(window->veloriaStack->images.isEmpty());
        QTRY_COMPARE(window->veloriaStack->images.size(), 40);
    }

    // The controls are first moved off their defaults: channel 1 and brightness 150, which the
    // stack widget picks up at once. contrastCheck is already checked, as it is by default.
    void clearResetsTheControlsThenTheStackWidget()
    {
        WindowPtr window = openWindow(plainStack);
        window->channelCombo->setCurrentIndex(1);
        window->brightnessSlider->setValue(150);
        QCOMPARE(window->veloriaStack->channel, 1);
        QCOMPARE(window->veloriaStack->brightness, 150);

        // Connected after the stack widget, so each entry follows its setter call.
        QStringList reported;
        connect(window->contrastCheck, &QCheckBox::toggled, window.get(),
            [&](bool on) { reported << QStringLiteral("contrast %1").arg(on); });
        connect(window->invertCheck, &QCheckBox::toggled, window.get(),
            [&](bool on) { reported << QStringLiteral("invert %1").arg(on); });
        connect(window->filterCombo, &QComboBox::highlighted, window.get(),
            [&](int i) { reported << QStringLiteral("filter %1").arg(i); });
        connect(window->channelCombo, &QComboBox::highlighted, window.get(),
            [&](int i) { reported << QStringLiteral("channel %1").arg(i); });
        connect(window->brightnessSlider, &QSlider::valueChanged, window.get(),
            [&](int v) { reported << QStringLiteral("brightness %1").arg(v); });
        // Connected after the window's own handler for the button, so this entry shows the stack
        // widget's values after the reset has run.
        connect(window->clearSettingsButton, &QToolButton::clicked, window.get(), [&] {
            reported << QStringLiteral("settings %1 %2 %3 %4 %5")
                            .arg(window->veloriaStack->brightness)
                            .arg(window->veloriaStack->channel)
                            .arg(window->veloriaStack->contrast)
                            .arg(window->veloriaStack->filter)
                            .arg(window->veloriaStack->invert);
        });

        QTest::mouseClick(window->clearSettingsButton, Qt::LeftButton);

        // Only controls whose value actually changes report anything. Contrast goes from checked
        // to unchecked, the channel from 1 to 0 and brightness from 150 to 100. Invert and filter
        // are already at 0, so they add no entry. The order of the entries is the order in which
        // "Clear" resets the controls.
        QCOMPARE(reported,
            QStringList({ "contrast 0", "channel 0", "brightness 100", "settings 100 0 0 0 0" }));
        QCOMPARE(window->channelCombo->currentIndex(), 0);
        QCOMPARE(window->brightnessSlider->value(), 100);
        QVERIFY(!window->contrastCheck->isChecked());
        // The preview was reprocessed from the unprocessed image with neutral settings.
        QCOMPARE(window->veloriaStack->images.at(0).convertToFormat(QImage::Format_RGB32),
            window->veloriaStack->referenceImage.convertToFormat(QImage::Format_RGB32));
    }

    // A programmatic setCurrentIndex on the closed filter list still reaches the stack widget and
    // emits highlighted exactly once. Key_Down on colorCombo moves it to index 1, "Inverse", which
    // the stack widget stores as the lowercase "inverse".
    void aChoiceOnTheClosedListReachesTheStackWidget()
    {
        WindowPtr window = openWindow(plainStack);
        QSignalSpy highlighted(window->filterCombo, &QComboBox::highlighted);
        window->filterCombo->setCurrentIndex(3);
        QCOMPARE(window->veloriaStack->filter, 3);
        QCOMPARE(highlighted.count(), 1);
        QTest::keyClick(window->colorCombo, Qt::Key_Down);
        QCOMPARE(window->colorCombo->currentIndex(), 1);
        QCOMPARE(window->veloriaStack->penColor, QStringLiteral("inverse"));
    }

    // With the list open, moving the view's current row to item 2 already sets the stack widget's
    // channel, before any click. The click that closes the list adds no second report for item 2.
    void aChoiceInTheOpenListIsReportedOnceWhileHighlighted()
    {
        WindowPtr window = openWindow(plainStack);
        QComboBox *combo = window->channelCombo;
        QSignalSpy highlighted(combo, &QComboBox::highlighted);
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        const QModelIndex green = combo->model()->index(2, 0);
        combo->view()->setCurrentIndex(green);
        QCOMPARE(window->veloriaStack->channel, 2);
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {},
            combo->view()->visualRect(green).center());
        QTRY_VERIFY(!combo->view()->isVisible());
        QCOMPARE(combo->currentIndex(), 2);
        QList<int> reported;
        for (const QList<QVariant> &emission : highlighted)
            reported << emission.at(0).toInt();
        // Opening the list highlights the current item first.
        QCOMPARE(reported, QList<int>({ 0, 2 }));
    }

    // Pressing C sets the stack widget's key character to 'c', and releasing it restores 'a'; this
    // happens both on the window and through the focused contrastCheck. Escape, sent to either of
    // them, neither closes the dialog nor emits rejected, and it leaves the key character at 'a'.
    void keysOnlySetTheKeyCharacter()
    {
        WindowPtr window = openWindow(plainStack);
        QTest::keyPress(window.get(), Qt::Key_C, Qt::NoModifier);
        QCOMPARE(window->veloriaStack->keyChar, 'c');
        QTest::keyRelease(window.get(), Qt::Key_C, Qt::NoModifier);
        QCOMPARE(window->veloriaStack->keyChar, 'a');
        // Keys that a focused control does not use reach the window.
        QTest::keyPress(window->contrastCheck, Qt::Key_C, Qt::NoModifier);
        QCOMPARE(window->veloriaStack->keyChar, 'c');
        QTest::keyRelease(window->contrastCheck, Qt::Key_C, Qt::NoModifier);
        QCOMPARE(window->veloriaStack->keyChar, 'a');
        QSignalSpy rejected(window.get(), &QDialog::rejected);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTest::keyClick(window->contrastCheck, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QCOMPARE(rejected.count(), 0);
        QCOMPARE(window->veloriaStack->keyChar, 'a');
    }

    void displayNeighborWithoutNeighborImagesWarns()
    {
        WindowPtr window = openWindow(plainStack);
        QWidget *parent = nullptr;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The callback runs while the modal box is open, during the mouse click below. It records
        // the box's parent, text format and icon before pressing OK, since the box is gone once
        // the click returns.
        ModalAnswerer answer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            parent = dialog->parentWidget();
            format = box ? box->textFormat() : Qt::AutoText;
            icon = box ? box->icon() : QMessageBox::NoIcon;
            ModalAnswerer::pressButton(dialog, QStringLiteral("OK"));
        });
        QTest::mouseClick(window->neighborButton, Qt::LeftButton);
        QVERIFY(answer.answered());
        QCOMPARE(answer.seen().className, QStringLiteral("QMessageBox"));
        QCOMPARE(answer.seen().caption, QStringLiteral("Neighbor Not Found"));
        QCOMPARE(answer.seen().text, QStringLiteral("No neighbor images exist"));
        QCOMPARE(answer.seen().buttons, QStringList({ "OK" }));
        QCOMPARE(parent, window.get());
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(window->neighborWindow->isHidden());
    }

    // neighborImages holds 9 images: the 8 neighbours plus the preview. The first and ninth views
    // show the first and last neighbour JPEGs, at indices 40 and 47.
    void displayNeighborShowsTheNeighboursAroundThePreview()
    {
        WindowPtr window = openWindow(neighborStack);
        QCOMPARE(window->neighborImages.size(), 9);
        QTest::mouseClick(window->neighborButton, Qt::LeftButton);
        QVERIFY(window->neighborWindow->isVisible());
        const StackFileContents stack = makeTestStack(40, true);
        QCOMPARE(window->neighborWindow->stackNeighborView1->sourceImage.convertToFormat(
                     QImage::Format_RGB32),
            decoded(stack.jpegs.at(40)));
        QCOMPARE(window->neighborWindow->stackNeighborView9->sourceImage.convertToFormat(
                     QImage::Format_RGB32),
            decoded(stack.jpegs.at(47)));
        // The centre shows the preview as it came from the file, not as processed.
        QCOMPARE(window->neighborWindow->stackNeighborView5->sourceImage.convertToFormat(
                     QImage::Format_RGB32),
            decoded(stack.jpegs.at(19)));
    }
};

// QTEST_MAIN rather than the GUI-less variant, because the tests create widgets and send them
// mouse and key events.
QTEST_MAIN(TestImageWindow)
#include "tst_imagewindow.moc"
