// Whole frames of a large plate, pinned: the positions, the random seed, the
// pen and every pixel of the back buffer after each of 50 frames are folded
// into one hash that must not change. The plates are large enough that the
// rebuild and the edges take their two-core paths, so a race or a slip in any
// fast path of the frame step shows up here even where the differential tests
// happen to miss it.
#include "facsSteer/plate.h"
#include "platform/rtl.h"

#include <QtTest>

#include <cstdint>
#include <cstring>

namespace {

// FNV-1a over raw bytes, 64 bits.
struct THash {
    uint64_t Value = 14695981039346656037ull;
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t k = 0; k < size; ++k) {
            Value ^= bytes[k];
            Value *= 1099511628211ull;
        }
    }
    template <class T>
    void Add(const T& value)
    {
        Add(&value, sizeof value);
    }
};

void HashFrame(const TPlate& plate, THash& hash)
{
    for (const TBaseShape* node : plate.Nodes) {
        hash.Add(node->X);
        hash.Add(node->Y);
    }
    hash.Add(RandomState);
    const TCanvas& canvas = plate.BackBuffer->Canvas();
    for (int y = 0; y < canvas.Height(); ++y)
        hash.Add(canvas.ScanLine(y), size_t(canvas.Width()) * sizeof(uint32_t));
    hash.Add(canvas.PenPos.X);
    hash.Add(canvas.PenPos.Y);
    hash.Add(canvas.Pen.Width);
    hash.Add(canvas.Pen.Color);
}

} // namespace

class TestDeterminism : public QObject {
    Q_OBJECT

private slots:
    void framesHashToTheirPinnedValue_data()
    {
        QTest::addColumn<int>("attach");
        QTest::addColumn<int>("repel");
        QTest::addColumn<quint64>("pinned");
        QTest::newRow("two thousand nodes at the default distances, a dense plate")
            << 115 << 30 << quint64(0x759fd7342e906dc8ull);
        QTest::newRow("two thousand nodes at a short attach distance, a sparse plate")
            << 20 << 10 << quint64(0x6db230b581c56f27ull);
    }
    // Nodes placed as Create Nodes places them, the first the start and the
    // last the goal, the mouse pushing in the middle of the plate; the
    // plate's own frame step.
    void framesHashToTheirPinnedValue()
    {
        QFETCH(int, attach);
        QFETCH(int, repel);
        QFETCH(quint64, pinned);
        const uint32_t savedSeed = RandomState;
        RandomState = 2024;
        TPlate plate;
        plate.MinX = 3;
        plate.MinY = 3;
        plate.MaxX = 765;
        plate.MaxY = 446;
        plate.MouseX = 385;
        plate.MouseY = 225;
        plate.MouseRadius = 40;
        plate.BackBuffer = std::make_unique<TBitmap>(770, 451);
        for (int i = 0; i < 2000; ++i) {
            const int32_t y = RandomInt(451);
            const int32_t x = RandomInt(770);
            plate.AddNode(x, y, attach, repel);
        }
        plate.StartNode = plate.Nodes.First();
        plate.GoalNode = plate.Nodes.Last();
        plate.StartNode->SetKind(nkStart);
        plate.GoalNode->SetKind(nkGoal);

        THash hash;
        int paths = 0;
        for (int frame = 0; frame < 50; ++frame) {
            plate.Step();
            paths += plate.PathFound ? 1 : 0;
            HashFrame(plate, hash);
        }
        RandomState = savedSeed;
        QVERIFY2(hash.Value == pinned, QByteArray("hash 0x") + QByteArray::number(hash.Value, 16) +
                                           ", frames with a path " + QByteArray::number(paths));
    }
};

QTEST_APPLESS_MAIN(TestDeterminism)
#include "test_determinism.moc"
