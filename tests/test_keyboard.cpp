// The window from the keyboard: where the focus starts, the order in which
// Tab walks the controls, and the keys a focused scroll bar answers, each
// through real key events on the shown window.
#include "commands_fixture.h"

#include "facsSteer/keytable.h"
#include "facsSteer/searchview.h"

#include <QFile>
#include <QHash>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// The controls in their tab order: the designed one, then the plate image,
// which takes the focus for the keyboard's cursor.
QList<QWidget*> TabOrder(TMovePlate& w)
{
    return {w.ScrollBar1,  w.Button_Delete, w.Button2,         w.Button_Create,
            w.ButtonPause, w.Edi_NrRed,     w.SB_RepelDistRot, w.ScrollBar_DistRot,
            w.ImagePaint};
}

QString NameOf(const QWidget* w)
{
    return w ? w->objectName() : QStringLiteral("(none)");
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

    TShownPlate plate;

private slots:
    void init()
    {
        plate.Open();
        plate->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(plate.Window.get()));
    }
    void cleanup() { plate.Close(); }

    void focusStartsOnTheMouseRadius();
    void tabWalksTheControls_data();
    void tabWalksTheControls();
    void clickFocusesAScrollBar();
    void scrollBarKeys_data();
    void scrollBarKeys();
    void keyTableTakesEachKeyOnce();
    void lettersStayInTheCountBox();
};

void TestKeyboard::focusStartsOnTheMouseRadius()
{
    QCOMPARE(NameOf(QApplication::focusWidget()), QStringLiteral("ScrollBar1"));
}

void TestKeyboard::tabWalksTheControls_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab walks the designed order, then the plate, and round again") << false;
    QTest::newRow("Shift+Tab walks it backwards") << true;
}

void TestKeyboard::tabWalksTheControls()
{
    QFETCH(bool, backwards);
    QList<QWidget*> order = TabOrder(*plate);
    if (backwards)
        std::reverse(order.begin() + 1, order.end()); // from ScrollBar1 to the last, then back down

    QStringList walked{NameOf(QApplication::focusWidget())};
    for (int i = 0; i < 2 * order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        walked << NameOf(QApplication::focusWidget());
    }

    QStringList expected;
    for (int i = 0; i <= 2 * order.size(); ++i)
        expected << NameOf(order[i % order.size()]);
    QCOMPARE(walked, expected);
}

void TestKeyboard::clickFocusesAScrollBar()
{
    QTest::mouseClick(plate->ScrollBar_DistRot, Qt::LeftButton, {}, plate->ScrollBar_DistRot->rect().center());
    QCOMPARE(NameOf(QApplication::focusWidget()), QStringLiteral("ScrollBar_DistRot"));
}

void TestKeyboard::scrollBarKeys_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("position");

    // The rows the browser test reads too; the keys under the browser's names.
    const QHash<QString, int> keys{{"ArrowLeft", Qt::Key_Left}, {"ArrowRight", Qt::Key_Right},
                                   {"ArrowUp", Qt::Key_Up},     {"ArrowDown", Qt::Key_Down},
                                   {"PageUp", Qt::Key_PageUp},  {"PageDown", Qt::Key_PageDown},
                                   {"Home", Qt::Key_Home},      {"End", Qt::Key_End}};
    QFile rows(QStringLiteral(PLATE_SOURCE_DIR "/tests/scrollbar-keys.tsv"));
    QVERIFY(rows.open(QIODevice::ReadOnly | QIODevice::Text));
    int count = 0;
    while (!rows.atEnd()) {
        const QString line = QString::fromUtf8(rows.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList cells = line.split('\t');
        QVERIFY2(cells.size() == 4 && keys.contains(cells[2]), qPrintable(line));
        QTest::newRow(qPrintable(cells[0])) << cells[1] << keys[cells[2]] << cells[3].toInt();
        ++count;
    }
    QVERIFY(count > 0);
}

// Each key that moves the bar runs its change handler once: the attach
// distance's handler draws twice per node, so with three nodes a call shows
// as six draws; a key that moves nothing runs nothing.
void TestKeyboard::scrollBarKeys()
{
    QFETCH(QString, bar);
    QFETCH(int, key);
    QFETCH(int, position);
    auto* target = plate->findChild<QScrollBar*>(bar);
    QVERIFY(target);
    plate.Place({{100, 100}, {300, 200}, {500, 300}});

    // To the bar by Tab, as the user gets there.
    for (int i = 0; i < 8 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(NameOf(QApplication::focusWidget()), bar);
    const int before = target->value();
    const uint32_t seed = RandomState;
    QSignalSpy changes(target, &QScrollBar::valueChanged);

    QTest::keyClick(target, Qt::Key(key));

    QCOMPARE(target->value(), position);
    const int calls = position == before ? 0 : 1;
    QCOMPARE(changes.count(), calls);
    const QString shown = QString::number(position);
    if (target == plate->ScrollBar1) {
        QCOMPARE(plate->MouseRadius, position);
        QCOMPARE(plate->Label_Radius->text(), shown);
    } else if (target == plate->ScrollBar_DistRot) {
        QCOMPARE(RandomState, SeedAfter(seed, 6 * calls));
        QCOMPARE(plate->LabelDistRed->text(), shown);
        for (const TBaseShape* node : plate->Nodes)
            QCOMPARE(node->AttachDist, position);
    } else {
        QCOMPARE(plate->Lbl_RepelDistRot->text(), shown);
        for (const TBaseShape* node : plate->Nodes)
            QCOMPARE(node->RepelDist, position);
    }
}


// No two features share a key, a name or an action, whatever has the focus,
// and the help lists every key the table holds.
void TestKeyboard::keyTableTakesEachKeyOnce()
{
    const std::string help = SearchViewHelp();
    for (size_t i = 0; i < KeyTableSize; ++i) {
        const TKeyBinding& a = KeyTable[i];
        QVERIFY2(help.find(KeyHelpText(a)) != std::string::npos, a.Key);
        QCOMPARE(FindKey(a.Key, TKeyScope::Plate), &a);
        QCOMPARE(FindKey(a.Key, TKeyScope::Window), a.Scope == TKeyScope::Window ? &a : nullptr);
        for (size_t j = i + 1; j < KeyTableSize; ++j) {
            const TKeyBinding& b = KeyTable[j];
            QVERIFY2(std::string(a.Key) != b.Key && std::string(a.Name) != b.Name && a.Action != b.Action, b.Key);
        }
    }
}

// A letter of the key table typed into the count box is text, not a key of
// the plate.
void TestKeyboard::lettersStayInTheCountBox()
{
    QVERIFY(FindKey("n", TKeyScope::Window));
    plate->Edi_NrRed->setFocus();
    plate->Edi_NrRed->setText(QStringLiteral("4"));
    QTest::keyClicks(plate->Edi_NrRed, QStringLiteral("n"));
    QCOMPARE(plate->Edi_NrRed->text(), QStringLiteral("4n"));
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
