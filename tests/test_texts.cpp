// The program's texts: every language has every text, German is the designed
// wording, and the runners and the window show English (or a further
// catalogue) on request and German again after it.
#include "facsSteer/keytable.h"
#include "facsSteer/moveplate.h"
#include "facsSteer/searchrecord.h"
#include "facsSteer/searchview.h"
#include "platform/texts.h"
#include "replay.h"
#include "script.h"
#include "support/scenes.h"
#include "support/through_faces.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// The places a text leaves for figures: "%1", "%2", ...
std::set<std::string> Places(const std::string& text)
{
    std::set<std::string> places;
    static const std::regex place("%[1-9]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
        places.insert(it->str());
    return places;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A small plate with a path: three nodes in a row, start 0, goal 2, paused.
const TScript PlateWithPath = {"up middle 100 100", "up middle 160 100", "up middle 220 100", "up left 100 100",
                               "up right 220 100",  "idle 2",            "pause"};

} // namespace

class TestTexts : public QObject {
    Q_OBJECT

private slots:
    void init() { SetLanguage("de"); }
    void cleanup() { SetLanguage("de"); }

    void everyLanguageHasEveryText_data();
    void everyLanguageHasEveryText();
    void germanIsTheDesignedWording_data();
    void germanIsTheDesignedWording();
    void badCatalogues_data();
    void badCatalogues();
    void runnersSpeakTheChosenLanguage_data();
    void runnersSpeakTheChosenLanguage();
    void badLanguageLines_data();
    void badLanguageLines();
    void germanDumpsStayAsTheyWere();
    void figuresHelpAndComparisonInEnglish();
    void windowInEnglish();
    void helpBoxButtonInTheLanguage_data();
    void helpBoxButtonInTheLanguage();
    void thirdLanguageFromAFile();
};

// Each built-in catalogue holds exactly the German keys, each text with the
// same places for figures: a missing, extra or misspelt key, or a "%2" lost
// in translation, shows here.
void TestTexts::everyLanguageHasEveryText_data()
{
    QTest::addColumn<QString>("code");
    for (const std::string& code : BuiltInLanguages())
        if (code != "de")
            QTest::newRow(code.c_str()) << QString::fromStdString(code);
    QVERIFY(BuiltInLanguages().size() >= 2);
}

void TestTexts::everyLanguageHasEveryText()
{
    QFETCH(QString, code);
    const TCatalogue& german = *CatalogueOf("de");
    const TCatalogue& other = *CatalogueOf(code.toStdString());
    // The built-in table is the file in texts/ as it is now.
    QCOMPARE(ParseCatalogue(FileText(SOURCE_TEXTS_DIR "/" + code.toStdString() + ".txt")), other);
    for (const auto& [key, text] : german) {
        const auto it = other.find(key);
        QVERIFY2(it != other.end(), ("missing: " + key).c_str());
        QVERIFY2(Places(it->second) == Places(text), ("other figures: " + key).c_str());
    }
    for (const auto& [key, text] : other)
        QVERIFY2(german.count(key), ("not in German: " + key).c_str());
    // Each key a face asks for is in the catalogue.
    for (size_t i = 0; i < KeyTableSize; ++i)
        QVERIFY(german.count(std::string("key.") + KeyTable[i].Name));
}

// German is the language at start, with the designed window's words,
// English captions included.
void TestTexts::germanIsTheDesignedWording_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const std::pair<const char*, const char*> rows[] = {
        {"caption.create", "Create Nodes"},
        {"caption.delete", "Delete 10 Pts"},
        {"caption.pause", "Pause"},
        {"caption.toggle", "Attract/Repel"},
        {"caption.count", "Anzahl Knotenpunkte:"},
        {"caption.radius", "MausRadius:"},
        {"caption.attach", "Anlager Dist. Rot:"},
        {"caption.repel", "RepelDist. Rot:"},
        {"caption.settings", "Einstellungen Graph:"},
        {"caption.controls", "Bedienung:"},
        {"caption.buttons", "linke / rechte Maustaste : start- / zielNode bestimmen"},
        {"caption.middle", "mittlere Maustaste : einzelnen Node erstellen"},
        {"caption.first", "zuerst mit 'Create Nodes' einen Graphen erstellen"},
        {"status.found", "Pfad erstellt"},
        {"status.none", "kein Pfad möglich!"},
        {"error.not-integer", "'%1' ist kein gültiger Integerwert"},
    };
    for (const auto& [key, text] : rows)
        QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf8(text);
}

void TestTexts::germanIsTheDesignedWording()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(Language(), std::string("de"));
    QCOMPARE(QString::fromStdString(Tx(key.toStdString())), text);
}

void TestTexts::badCatalogues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no separator") << "a = b\nno separator here\n" << "line 2";
    QTest::newRow("key twice") << "a = b\n# c\na = c\n" << "line 3";
    QTest::newRow("blank in the key") << "a b = c\n" << "line 1";
    QTest::newRow("empty key") << " = c\n" << "line 1";
    QTest::newRow("equals without blanks") << "a=b\n" << "line 1";
}

void TestTexts::badCatalogues()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    try {
        ParseCatalogue(text.toStdString());
        QFAIL("read a bad catalogue");
    } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(reason), e.what());
    }
}

// Both runners print the same, in the language the script chose: the status
// in the dump, the messages of the integer conversion and of a count too
// large; `lang de` brings the designed words back.
void TestTexts::runnersSpeakTheChosenLanguage_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("printed");
    const auto lines = [](const TScript& more) {
        QStringList all;
        for (const std::string& l : PlateWithPath)
            all << QString::fromStdString(l);
        for (const std::string& l : more)
            all << QString::fromStdString(l);
        return all;
    };
    QTest::newRow("found, English") << lines({"lang en", "dump"}) << QStringList{"status=\"Path found\" status_color=green"};
    QTest::newRow("none, English")
        << QStringList{"lang en", "dump"} << QStringList{"status=\"no path possible!\" status_color=red"};
    QTest::newRow("integer, English") << QStringList{"lang en", "text 12a", "create"}
                                      << QStringList{"message '12a' is not a valid integer value.\n"};
    QTest::newRow("too many, English") << QStringList{"lang en", "text 10001", "create"}
                                       << QStringList{"message '10001' is too large: at most 10000 nodes.\n"};
    QTest::newRow("back to German") << lines({"lang en", "lang de", "text x", "create", "dump"})
                                    << QStringList{"message 'x' ist kein gültiger Integerwert.\n",
                                                   "status=\"Pfad erstellt\" status_color=green"};
    QTest::newRow("a frame in English") << QStringList{"lang en", "text 3", "create", "idle", "dump"}
                                        << QStringList{"status=\"no path possible!\""};
}

void TestTexts::runnersSpeakTheChosenLanguage()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, printed);
    TScript lines;
    for (const QString& l : script)
        lines.push_back(l.toStdString());
    const std::string alone = ThroughPlateAlone(lines);
    QCOMPARE(ThroughWindow(lines), alone);
    for (const QString& p : printed)
        QVERIFY2(alone.find(p.toStdString()) != std::string::npos, alone.c_str());
    QVERIFY2(alone.find("standard error\n") + 15 == alone.size(), alone.c_str());
}

void TestTexts::badLanguageLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no language") << "lang" << "line 2: missing language: lang\n";
    QTest::newRow("unknown") << "lang fr" << "line 2: unknown language: lang fr\n";
    QTest::newRow("two") << "lang en de" << "line 2: too many words: lang en de\n";
    QTest::newRow("a path") << "lang ../de" << "line 2: unknown language: lang ../de\n";
}

void TestTexts::badLanguageLines()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    // The bad line changes nothing: the dump before it is still German.
    const TScript script = {"text 3", line.toStdString(), "dump"};
    const std::string alone = ThroughPlateAlone(script);
    QCOMPARE(ThroughWindow(script), alone);
    QVERIFY2(alone.size() > size_t(reason.size()) &&
                 alone.compare(alone.size() - size_t(reason.size()), std::string::npos, reason.toStdString()) == 0,
             alone.c_str());
    QCOMPARE(Language(), std::string("de"));
}

// A session that went English and back prints what it would have printed in
// German throughout, and a fresh runner starts in German whatever the last
// one chose.
void TestTexts::germanDumpsStayAsTheyWere()
{
    const TScript german = {"text 30", "create", "idle 20", "up right 300 200", "idle 5", "text 0x", "create", "dump"};
    const TScript there = {"lang en", "text 30", "create", "idle 20", "lang de", "up right 300 200",
                           "idle 5",  "text 0x", "create",  "dump"};
    const std::string plain = ThroughPlateAlone(german);
    QCOMPARE(ThroughPlateAlone(there), plain);
    QCOMPARE(ThroughWindow(there), plain);
    ThroughPlateAlone({"lang en"});
    QCOMPARE(ThroughPlateAlone(german), plain);
    ThroughWindow({"lang en"});
    QCOMPARE(ThroughWindow(german), plain);
}

// The view's figures, the pointer's text, the help and the comparison, in
// English on a plate with a path.
void TestTexts::figuresHelpAndComparisonInEnglish()
{
    TPlateFace face;
    RunOnFace(face, PlateWithPath);
    TPlate& plate = face.Plate();
    QVERIFY(plate.PathFound);
    TSearchRecord record;
    record.Record(plate, TSearchRule::AStar);
    QCOMPARE(plate.Nodes.IndexOf(plate.GoalNode), 2);
    const TBaseShape& goalNode = *plate.GoalNode;

    SetLanguage("en");
    QVERIFY(std::regex_match(SearchFigures(record, record.Expanded(), false),
                             std::regex("expanded [0-9]+ · open [0-9]+ · path [0-9]+ edges, length [0-9]+")));
    QVERIFY(std::regex_match(SearchFigures(record, 0, true),
                             std::regex("step 0 of [0-9]+ · open 1 · next: node 0, F = [0-9]+")));
    QVERIFY(std::regex_match(SearchInfoAt(plate, record, record.Expanded(), goalNode.X, goalNode.Y),
                             std::regex("Node 2 \\(goal\\): G [0-9]+ \\+ H 0 = F [0-9]+, waiting in the open list")));
    const std::string help = SearchViewHelp();
    QVERIFY(help.find("Mouse over the plate:") == 0);
    QVERIFY(help.find("  F1: this help\n") != std::string::npos);
    QVERIFY(help.find("Search view:") != std::string::npos);
    QCOMPARE(std::string(SearchRuleCaption(TSearchRule::Greedy)), std::string("greedy"));
    TSearchRecord none[1];
    QCOMPARE(CompareNote(none, 1), std::string("No search: start or goal missing."));

    SetLanguage("de");
    QVERIFY(SearchFigures(record, record.Expanded(), false).find("expandiert ") == 0);
    QVERIFY(SearchViewHelp().find("  F1: diese Hilfe\n") != std::string::npos);
}

// The window's designed captions, its title, the status and the help box,
// switched by the script's line and back.
void TestTexts::windowInEnglish()
{
    std::ostringstream out, err;
    TReplaySession session(out, err);
    TMovePlate& w = session.Plate();
    QCOMPARE(w.Label1->text(), QStringLiteral("Anzahl Knotenpunkte:"));
    const QRect designed = w.Label1->geometry();
    QVERIFY(session.RunLine("lang en", 1));
    QCOMPARE(w.windowTitle(), QStringLiteral("A* in Graph"));
    const std::pair<QWidget*, const char*> shown[] = {
        {w.Label1, "Number of nodes:"},    {w.Label3, "Mouse radius:"},   {w.Lbl_Pfad, "no path possible!"},
        {w.Button_Create, "Create Nodes"}, {w.GroupBox3, "Controls:"},    {w.Label7, "Attach dist. red:"},
        {w.Label6, "first create a graph with 'Create Nodes'"}};
    for (const auto& [widget, text] : shown) {
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(widget))
            caption = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            caption = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            caption = box->title();
        QCOMPARE(caption, QString::fromUtf8(text));
    }
    QCOMPARE(w.Label1->pos(), designed.topLeft()); // a caption keeps its place
    w.SetTempo(10);
    QCOMPARE(w.windowTitle(), QStringLiteral("A* in Graph · tempo 10 frames/s"));
    w.FormKeyDown(&w, Qt::Key_F1);
    QVERIFY(w.HelpBox);
    QCOMPARE(w.HelpBox->windowTitle(), QStringLiteral("Help"));
    QVERIFY(w.HelpBox->text().startsWith(QStringLiteral("Mouse over the plate:")));
    const QString program = QCoreApplication::applicationName();
    QCOMPARE(QString::fromStdString(Application.ErrorTitle()), program + QStringLiteral(": error"));
    QVERIFY(session.RunLine("lang de", 2));
    QCOMPARE(w.windowTitle(), QStringLiteral("A* in Graph · Tempo 10 Bilder/s"));
    QCOMPARE(w.Label1->text(), QStringLiteral("Anzahl Knotenpunkte:"));
    QCOMPARE(w.Label1->geometry(), designed);
    QCOMPARE(w.HelpBox->windowTitle(), QStringLiteral("Hilfe"));
    QCOMPARE(QString::fromStdString(Application.ErrorTitle()), program); // as it has always been
    QVERIFY(w.HelpBox->text().startsWith(QStringLiteral("Maus über dem Bild:")));
    QCOMPARE(err.str(), std::string());
}

// Qt's own widgets speak the chosen language: the help box's button.
void TestTexts::helpBoxButtonInTheLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("button");
    QTest::newRow("German at start") << "" << QStringLiteral("Schließen");
    QTest::newRow("English") << "en" << QStringLiteral("Close");
    QTest::newRow("German again") << "de" << QStringLiteral("Schließen");
}

void TestTexts::helpBoxButtonInTheLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, button);
    std::ostringstream out, err;
    TReplaySession session(out, err);
    TMovePlate& w = session.Plate();
    if (code == "de")
        QVERIFY(w.SetLanguage("en"));
    w.FormKeyDown(&w, Qt::Key_F1); // a box made before the change follows it too
    if (!code.isEmpty())
        QVERIFY(w.SetLanguage(code.toStdString()));
    QVERIFY(w.HelpBox);
    QAbstractButton* close = w.HelpBox->button(QMessageBox::Close);
    QVERIFY(close);
    QCOMPARE(close->text().remove(QLatin1Char('&')), button);
}

// One more file is one more language: the test catalogue, read from a folder
// at run time, in both runners; what it lacks shows in German.
void TestTexts::thirdLanguageFromAFile()
{
    qputenv("ASTAR_GRAPH_TEXTS", TEST_TEXTS_DIR);
    const TScript script = {"lang tt", "text 2", "create", "idle", "dump", "text y", "create", "text 10001", "create"};
    const std::string alone = ThroughPlateAlone(script);
    QCOMPARE(ThroughWindow(script), alone);
    for (const char* printed : {"status=\"TT-kein-Pfad\"", "message TT 'y' keine Zahl.\n",
                                "message '10001' ist zu groß: höchstens 10000 Knoten.\n"})
        QVERIFY2(alone.find(printed) != std::string::npos, alone.c_str());
    QCOMPARE(Tx("caption.create"), std::string("TT Knoten"));
    QCOMPARE(Tx("caption.pause"), std::string("Pause"));
    qunsetenv("ASTAR_GRAPH_TEXTS");
}

QTEST_MAIN(TestTexts)
#include "test_texts.moc"
