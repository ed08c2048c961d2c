// The README's pictures cannot drift from their scripts, nor from the drawing:
// each script under docs/ runs through the window face with its snapshot and
// record files sent to a scratch folder, and every file it names must come
// out as committed.
#include "replay.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class TestDocsPictures : public QObject {
    Q_OBJECT
private slots:
    void pictureIsWhatItsScriptMakes_data();
    void pictureIsWhatItsScriptMakes();
};

void TestDocsPictures::pictureIsWhatItsScriptMakes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("pictures");
    // The one PNG made before the PNG writer was settled is held to its
    // pixels; the others to their bytes.
    QTest::addColumn<bool>("pixelsOnly");
    QTest::newRow("the plate with a found path") << "plate.script" << 1 << true;
    QTest::newRow("the plate in motion") << "plate-moving.script" << 1 << false;
    QTest::newRow("two steps of one search") << "searchtrace.script" << 2 << false;
    QTest::newRow("the search view in motion") << "searchview-moving.script" << 1 << false;
}

void TestDocsPictures::pictureIsWhatItsScriptMakes()
{
    QFETCH(QString, script);
    QFETCH(int, pictures);
    QFETCH(bool, pixelsOnly);
    std::ifstream in(QStringLiteral(PLATE_SOURCE_DIR "/docs/%1").arg(script).toStdString());
    QVERIFY(in.is_open());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // snapshot FILE and record FILE K: FILE to the scratch folder.
    std::vector<std::pair<QString, QString>> made; // committed, remade
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        for (const std::string word : {"snapshot ", "record "}) {
            if (line.rfind(word, 0) != 0)
                continue;
            const size_t from = word.size();
            const size_t end = word == "record " ? line.rfind(' ') : line.size();
            const std::string file = line.substr(from, end - from);
            const QString remade = dir.filePath(QString::number(made.size()) + QString::fromStdString(file.substr(file.rfind('.'))));
            made.emplace_back(QStringLiteral(PLATE_SOURCE_DIR "/") + QString::fromStdString(file), remade);
            line = word + remade.toStdString() + line.substr(end);
        }
        lines.push_back(line);
    }
    QCOMPARE(int(made.size()), pictures);

    std::ostringstream out;
    TReplaySession session(out, out);
    for (size_t i = 0; i < lines.size(); ++i)
        QVERIFY2(session.RunLine(lines[i], int(i + 1)), out.str().c_str());

    for (const auto& [committed, remade] : made) {
        if (pixelsOnly) {
            const QImage want = QImage(committed).convertToFormat(QImage::Format_RGB32);
            const QImage got = QImage(remade).convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!want.isNull() && want == got, qPrintable(committed + QStringLiteral(": other pixels")));
            continue;
        }
        QFile want(committed), got(remade);
        QVERIFY(want.open(QIODevice::ReadOnly) && got.open(QIODevice::ReadOnly));
        const QByteArray wantBytes = want.readAll(), gotBytes = got.readAll();
        QVERIFY2(gotBytes == wantBytes, qPrintable(QStringLiteral("%1 has %2 bytes, its script makes %3")
                                                       .arg(committed)
                                                       .arg(wantBytes.size())
                                                       .arg(gotBytes.size())));
    }
}

QTEST_MAIN(TestDocsPictures)
#include "test_docs_pictures.moc"
