// The runtime helpers every part of the plate leans on: the random source,
// rounding, rounded distances, the text-to-integer conversion of the node
// count and the text of the error box.
#include "agenten/agent.h"
#include "platform/application.h"
#include "platform/rtl.h"

#include <QtTest>

#include <cstdint>
#include <string>

// Pins the random draws, the rounding, the distances, the text conversion and the error text to
// values worked out beforehand. Where a check has a table, its _data method fills the rows and
// QtTest runs the method of the same name once per row, with QFETCH reading each column by its
// name and type. The helpers are called directly and their results compared exactly, with no
// tolerance. A failed comparison leaves the method at once, so the checks after it do not run for
// that row.
class TestRtl : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test method and again before each row of a table. RandomState
    // is global, so without this reset a row would go on from the state the previous one left, and
    // the expected draws would depend on the order of the rows.
    void init() { RandomState = 0; }

    void randomIntFollowsTheSeedFromZero_data();
    void randomIntFollowsTheSeedFromZero();
    void randomIntStaysInRange();

    void roundHalfEven_data();
    void roundHalfEven();

    void distanceExamples_data();
    void distanceExamples();
    void distanceOfFarApartPointsIsExact();

    void strToInt_data();
    void strToInt();

    void errorTextAddsFullStop_data();
    void errorTextAddsFullStop();
};

// The first draws of a fresh run, worked out by hand from
// state := state * 134775813 + 1 (mod 2^32), result := (state * n) >> 32.
void TestRtl::randomIntFollowsTheSeedFromZero_data()
{
    QTest::addColumn<QList<int>>("ranges");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<quint32>("stateAfter");

    // From state 0 the first step gives 1, and (1 * 100) >> 32 is 0. The second gives 134775814,
    // and 13477581400 >> 32 is 3. The fifth state, 1172187917, is about 0.273 of 2^32, hence 27.
    QTest::newRow("five draws below 100") << QList<int>{100, 100, 100, 100, 100} << QList<int>{0, 3, 86, 20, 27}
                                          << quint32(1172187917u);
    // The states are those of the row above, only scaled by 3: the third lies near 0.86 of 2^32,
    // which gives 86 below 100 and 2 below 3.
    QTest::newRow("eight velocity draws below 3") << QList<int>{3, 3, 3, 3, 3, 3, 3, 3}
                                                  << QList<int>{0, 0, 2, 0, 0, 2, 0, 0} << quint32(694906232u);
    // The range has no part in the step of the state. The sixth draw therefore goes on from
    // 1172187917 although the range changes from 100 to 3, and an added or dropped draw would
    // shift all the later ones.
    QTest::newRow("mixed ranges share one seed")
        << QList<int>{100, 100, 100, 100, 100, 3, 3, 3, 3, 3, 451, 770}
        << QList<int>{0, 3, 86, 20, 27, 2, 0, 0, 1, 1, 36, 365} << quint32(2039224980u);
}

void TestRtl::randomIntFollowsTheSeedFromZero()
{
    QFETCH(QList<int>, ranges);
    QFETCH(QList<int>, expected);
    QFETCH(quint32, stateAfter);

    QList<int> drawn;
    // The draws must run in the order of the list, since each one moves the state that the next
    // one uses.
    for (int n : ranges)
        drawn << RandomInt(n);
    QCOMPARE(drawn, expected);
    // Equal draws alone could hide a wrong state, because small ranges map many states to one
    // result; the state itself must match in all 32 bits.
    QCOMPARE(RandomState, stateAfter);
}

void TestRtl::randomIntStaysInRange()
{
    // The largest state gives n - 1, never n: the product's upper half.
    RandomState = 0x4D60AE66u; // the state that steps to 0xFFFFFFFF
    // The product is 0xFFFFFFFF * 3 = 3 * 2^32 - 3, whose upper half is 2. Its low half must be
    // dropped, not rounded, or the result would be 3.
    QCOMPARE(RandomInt(3), 2);
    QCOMPARE(RandomState, 0xFFFFFFFFu);
    // The loop goes on from the state 0xFFFFFFFF, so the sequence is the same in every run and a
    // failure can be repeated.
    for (int i = 0; i < 10000; ++i) {
        const int32_t r = RandomInt(3);
        QVERIFY2(r >= 0 && r <= 2, qPrintable(QString::number(r)));
    }
}

void TestRtl::roundHalfEven_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero") << 0.0 << 0;
    // The halves tell this rule from the others: rounding half up would give 1 here, and rounding
    // half away from zero would give 3 for 2.5.
    QTest::newRow("one half goes down to zero") << 0.5 << 0;
    QTest::newRow("one and a half goes up to two") << 1.5 << 2;
    QTest::newRow("two and a half goes down to two") << 2.5 << 2;
    QTest::newRow("three and a half goes up to four") << 3.5 << 4;
    QTest::newRow("minus one half goes to zero") << -0.5 << 0;
    QTest::newRow("minus one and a half goes to minus two") << -1.5 << -2;
    QTest::newRow("minus two and a half goes to minus two") << -2.5 << -2;
    // Only an exact half goes to the even neighbour. The values just beside it must go to the
    // nearer number, so 0.5001 gives 1 though 0 is even.
    QTest::newRow("just below a half rounds down") << 0.4999 << 0;
    QTest::newRow("just above a half rounds up") << 0.5001 << 1;
    QTest::newRow("just beyond minus a half rounds away") << -0.5001 << -1;
    QTest::newRow("a whole number stays") << -7.0 << -7;
    // 1000001.5 is held exactly by a double, so this is a true tie between 1000001 and the even
    // 1000002.
    QTest::newRow("large halves still go to even") << 1000001.5 << 1000002;
}

void TestRtl::roundHalfEven()
{
    QFETCH(double, x);
    QFETCH(int, expected);
    QCOMPARE(RoundHalfEven(x), expected);
}

void TestRtl::distanceExamples_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected");

    // From a node at (10, 20).
    QTest::newRow("three-four-five triangle") << 13 << 24 << 5;
    // The root of 2 is about 1.41 and goes down; in the next row the root of 8 is about 2.83 and
    // goes up, so cutting off the fraction would fail there.
    QTest::newRow("root of two rounds to one") << 11 << 21 << 1;
    QTest::newRow("root of eight rounds to three") << 12 << 22 << 3;
    QTest::newRow("own point is zero") << 10 << 20 << 0;
    // The differences are -3 and -4. Squaring drops the signs, so the result is 5 as in the first
    // row.
    QTest::newRow("left and above") << 7 << 16 << 5;
    QTest::newRow("along one axis") << 10 << -95 << 115;
    // The differences 7 and 3 give 49 + 9 = 58, whose root is about 7.62.
    QTest::newRow("root of 58 rounds up to eight") << 17 << 23 << 8;
}

void TestRtl::distanceExamples()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expected);

    TAgent node;
    node.SetX(10);
    node.SetY(20);
    // The method and the free function must agree, so a change to one of them alone shows up here.
    QCOMPARE(node.DistanceTo(x, y), expected);
    QCOMPARE(Distance(10, 20, x, y), expected);
    // Symmetric: from the point back to the node gives the same.
    QCOMPARE(Distance(x, y, 10, 20), expected);
    // The roles are swapped: the point becomes the agent and (10, 20) the target, which tests the
    // symmetry through DistanceTo as well.
    TAgent other;
    other.SetX(x);
    other.SetY(y);
    QCOMPARE(other.DistanceTo(10, 20), expected);
}

void TestRtl::distanceOfFarApartPointsIsExact()
{
    // Differences and squares beyond 32 bits must not wrap.
    QCOMPARE(Distance(-600000000, -800000000, 600000000, 800000000), 2000000000);
    // 1200000000^2 + 1600000000^2 is 4 * 10^18, which fits a signed 64-bit integer, and its root
    // 2000000000 still fits the 32-bit result.
    QCOMPARE(Distance(0, 0, 1200000000, 1600000000), 2000000000);
    QCOMPARE(Distance(-1000000000, 7, 1000000000, 7), 2000000000);
    // A sum of squares that a double cannot hold exactly still rounds right:
    // sqrt(N^2 + 1) lies just above N.
    QCOMPARE(Distance(0, 0, 2000000000, 1), 2000000000);
}

void TestRtl::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain digits") << "40" << true << 40;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("leading zeros") << "0007" << true << 7;
    QTest::newRow("leading blanks are skipped") << "   12" << true << 12;
    QTest::newRow("a plus sign") << "+5" << true << 5;
    // The sign is taken first and the prefix after it, so -$10 is read as minus hex 10, or -16,
    // while $-5 is refused further down.
    QTest::newRow("a minus sign") << "-5" << true << -5;
    QTest::newRow("blanks before the sign") << "  -7" << true << -7;
    QTest::newRow("dollar prefix reads hex") << "$ff" << true << 255;
    QTest::newRow("small x prefix reads hex") << "x1A" << true << 26;
    QTest::newRow("capital X prefix reads hex") << "XfF" << true << 255;
    QTest::newRow("0x prefix reads hex") << "0x1F" << true << 31;
    QTest::newRow("0X prefix reads hex") << "0X1f" << true << 31;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("plus sign before a hex prefix") << "+$1F" << true << 31;
    QTest::newRow("minus sign before 0x") << "-0x10" << true << -16;
    QTest::newRow("blanks before a hex prefix") << "  x10" << true << 16;
    QTest::newRow("hex with leading zeros") << "$0000000A" << true << 10;
    QTest::newRow("largest value") << "2147483647" << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: -2147483648 would have a
    // wider type than the int column expects.
    QTest::newRow("smallest value") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("largest hex value") << "$7FFFFFFF" << true << 2147483647;
    // Hex digits are a magnitude, not a bit pattern: 80000000 is 2147483648, accepted only behind
    // a minus sign. Without the sign it is refused below instead of wrapping to the smallest
    // value.
    QTest::newRow("smallest hex value") << "-$80000000" << true << int(-2147483647 - 1);

    QTest::newRow("empty text is refused") << "" << false << 0;
    QTest::newRow("blank text is refused") << "   " << false << 0;
    // Blanks are skipped only at the front, so the same blank that is fine before the number makes
    // the text invalid after it.
    QTest::newRow("a trailing blank is refused") << "12 " << false << 0;
    QTest::newRow("a blank after the sign is refused") << "- 7" << false << 0;
    QTest::newRow("a sign alone is refused") << "-" << false << 0;
    QTest::newRow("two signs are refused") << "+-5" << false << 0;
    QTest::newRow("letters are refused") << "abc" << false << 0;
    QTest::newRow("letters after digits are refused") << "12abc" << false << 0;
    QTest::newRow("a decimal point is refused") << "1.0" << false << 0;
    QTest::newRow("hex digits without a prefix are refused") << "1f" << false << 0;
    QTest::newRow("a prefix alone is refused") << "$" << false << 0;
    QTest::newRow("0x alone is refused") << "0x" << false << 0;
    QTest::newRow("two prefixes are refused") << "$x1" << false << 0;
    QTest::newRow("a zero before 0x is refused") << "00x1" << false << 0;
    QTest::newRow("a blank after the prefix is refused") << "$ 1" << false << 0;
    QTest::newRow("a non-hex letter after a prefix is refused") << "$1g" << false << 0;
    QTest::newRow("a sign after the prefix is refused") << "$-5" << false << 0;
    QTest::newRow("one above the largest value is refused") << "2147483648" << false << 0;
    QTest::newRow("one below the smallest value is refused") << "-2147483649" << false << 0;
    QTest::newRow("far too many digits are refused") << "99999999999999999999999" << false << 0;
    QTest::newRow("hex one above the largest value is refused") << "$80000000" << false << 0;
    QTest::newRow("hex one below the smallest value is refused") << "-$80000001" << false << 0;
    QTest::newRow("hex beyond 32 bits is refused") << "$100000000" << false << 0;
    // The literal is split so that the 2 is not read as part of the octal escape, and the length 3
    // is given because the text would otherwise end at the NUL.
    QTest::newRow("a NUL inside is refused, and the message quotes the whole text")
        << QString::fromUtf8("1\0" "2", 3) << false << 0;
}

void TestRtl::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, expected);

    const std::string utf8 = text.toStdString();
    if (accepted) {
        QCOMPARE(StrToInt(utf8), expected);
        return;
    }
    // QFAIL is reached only if the call returns. An exception of another type is not caught here,
    // so the type is part of what is tested.
    try {
        StrToInt(utf8);
        QFAIL("no error raised");
    } catch (const EConvertError& e) {
        // The user is shown MessageOf(e): what() would stop at a NUL of the text.
        QCOMPARE(QString::fromStdString(MessageOf(e)), QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
    }
}

void TestRtl::errorTextAddsFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // The last character decides: one that sorts after the full stop (code 46) gets a full stop,
    // others leave the message alone. The slash is 47 and gets one, the comma is 44 and does not.
    QTest::newRow("a letter at the end gets a full stop") << "Fehler" << "Fehler.";
    QTest::newRow("a digit at the end gets a full stop") << "Knoten 12" << "Knoten 12.";
    QTest::newRow("a slash sorts after the full stop") << "a/" << "a/.";
    QTest::newRow("a full stop at the end stays single") << "Fertig." << "Fertig.";
    QTest::newRow("an exclamation mark sorts before the full stop") << "Halt!" << "Halt!";
    QTest::newRow("a comma sorts before the full stop") << "a," << "a,";
    QTest::newRow("a blank sorts before the full stop") << "a " << "a ";
    // There is no last character to look at, so the empty message must be handled before the
    // comparison.
    QTest::newRow("an empty message stays empty") << "" << "";
    QTest::newRow("the conversion message gets a full stop")
        << "'abc' ist kein gültiger Integerwert" << "'abc' ist kein gültiger Integerwert.";
    QTest::newRow("a closing quote sorts before the full stop") << "'abc'" << "'abc'";
    QTest::newRow("an umlaut at the end gets a full stop") << "schön" << "schön.";
}

void TestRtl::errorTextAddsFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(TApplication::ErrorText(message.toStdString())), shown);
}

// This main builds no application object, so a test added here must not need an event loop or a
// window.
QTEST_APPLESS_MAIN(TestRtl)
#include "test_rtl.moc"
