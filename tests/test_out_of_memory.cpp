// The plate when memory runs out: a large allocation fails part way through
// a command or a frame. The error goes to the caller, nothing is lost, and the
// next frame runs as on a plate where nothing ever failed.
#include "agenten/agent.h"
#include "facsSteer/plate.h"
#include "platform/rtl.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/liveheap.h"
#ifdef PLATE_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Allocations this large are the plate's buffers: node list, positions, grid,
// pictures. The count of the ones still to go before one fails, -1 for none.
constexpr size_t LargeBytes = 4096;
std::atomic<int64_t> largeUntilFailure{-1};
std::atomic<int64_t> live{0}; // allocations not yet released

void* Allocate(size_t size)
{
    if (size >= LargeBytes && largeUntilFailure.load() >= 0 && largeUntilFailure.fetch_sub(1) == 0)
        throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    ++live;
    return p;
}

void Release(void* p)
{
    if (p) {
        --live;
        std::free(p);
    }
}

// Makes the n-th large allocation from now fail (0: the next one), until
// the scope ends.
struct TFailingAllocation {
    explicit TFailingAllocation(int64_t n) { largeUntilFailure = n; }
    ~TFailingAllocation() { largeUntilFailure = -1; }
    bool Fired() const { return largeUntilFailure.load() < 0; }
};

// A plate made the same way as `from`: the same nodes in the same order,
// with the same motion, distances, kinds, start and goal.
void CopyNodes(const TPlate& from, TPlate& to)
{
    for (const TBaseShape* n : from.Nodes) {
        to.AddNode(n->X, n->Y, n->AttachDist, n->RepelDist);
        TBaseShape* copy = to.Nodes.Last();
        copy->SetVX(n->VX);
        copy->SetVY(n->VY);
        copy->SetKind(n->Kind);
    }
    to.StartNode = from.StartNode ? to.Nodes[from.Nodes.IndexOf(from.StartNode)] : nullptr;
    to.GoalNode = from.GoalNode ? to.Nodes[from.Nodes.IndexOf(from.GoalNode)] : nullptr;
}

} // namespace

#include "support/replaced_new.h"

class TestOutOfMemory : public QObject {
    Q_OBJECT

private slots:
    void createNodesThatCannotGrowTheListKeepsNoNode();
    void frameThatRunsOutOfMemoryLeavesTheNextFrameRight();
};

// The node list is full at 512 nodes: the next node needs it to grow by a
// large block, and when that fails the new node must not be lost, nor the
// plate left half created.
void TestOutOfMemory::createNodesThatCannotGrowTheListKeepsNoNode()
{
    TPlate plate;
    RandomState = 0;
    plate.CreateNodes("512");
    const int64_t before = live;
    const uint32_t seed = RandomState;
    const std::string count = plate.Shown.Count;
    {
#ifdef PLATE_ASAN
        // The test counts what is lost itself; the leak checker need not report it again.
        __lsan::ScopedDisabler counted;
#endif
        TFailingAllocation failing(0);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, plate.CreateNodes("3"));
        QVERIFY(failing.Fired());
    }
    // A refused Create Nodes changes nothing, also when memory refused it.
    QCOMPARE(plate.Nodes.Count(), 512);
    QCOMPARE(live - before, int64_t(0));
    QCOMPARE(RandomState, seed);
    QCOMPARE(plate.Shown.Count, count);
}

// With 1100 nodes the grid and the edge drawing share both cores. Whichever
// large allocation of a frame fails, the frame throws, and the frame after
// it computes and draws exactly what a plate that never failed does.
void TestOutOfMemory::frameThatRunsOutOfMemoryLeavesTheNextFrameRight()
{
    int failedFrames = 0;
    for (int64_t n = 0;; ++n) {
        TPlate plate;
        RandomState = 0;
        plate.CreateNodes("1100");
        plate.MoveBar(TBar::Attach, 60);
        bool fired = false;
        {
            TFailingAllocation failing(n);
            try {
                plate.Idle();
            } catch (const std::bad_alloc&) {
            }
            fired = failing.Fired();
        }
        if (!fired)
            break; // every large allocation of a first frame has failed once
        ++failedFrames;

        TPlate twin;
        CopyNodes(plate, twin);
        const uint32_t seed = RandomState;
        plate.Idle();
        RandomState = seed;
        twin.Idle();

        const QByteArray row = QByteArray::number(n);
        for (int32_t i = 0; i < plate.Nodes.Count(); ++i) {
            const TBaseShape& a = *plate.Nodes[i];
            const TBaseShape& b = *twin.Nodes[i];
            QVERIFY2(a.X == b.X && a.Y == b.Y && a.VX == b.VX && a.VY == b.VY && a.Neighbors == b.Neighbors &&
                         a.NearestIndex == b.NearestIndex,
                     (row + ": node " + QByteArray::number(i)).constData());
        }
        QCOMPARE(plate.PathFound, twin.PathFound);
        const size_t pixels = size_t(plate.Picture->Width()) * size_t(plate.Picture->Height());
        QVERIFY2(std::equal(plate.Picture->Bits(), plate.Picture->Bits() + pixels, twin.Picture->Bits()),
                 (row + ": the pictures differ").constData());
    }
    QVERIFY(failedFrames > 3);
}

QTEST_MAIN(TestOutOfMemory)
#include "test_out_of_memory.moc"
