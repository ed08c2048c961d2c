#include "gifwriter.h"

#include "script.h"
#include "wholefile.h"

#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t RgbMask = 0xFFFFFF;      // a picture's pixel is 0xFFRRGGBB; the alpha says nothing
constexpr uint32_t NoColor = 0xFFFFFFFF;    // matches no masked pixel
constexpr uint16_t Unchanged = 0xFFFF;      // a pixel of the frame before, in the index rows
constexpr size_t MaxColors = 256;

bool EndsInGif(const std::string& file)
{
    if (file.size() < 4)
        return false;
    std::string ending = file.substr(file.size() - 4);
    for (char& c : ending)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".gif";
}

// Bits of a colour table with room for `entries`: GIF tables hold 2, 4, ...,
// 256 entries.
int TableBits(size_t entries)
{
    int bits = 1;
    while ((size_t(1) << bits) < entries)
        ++bits;
    return bits;
}

struct TGifCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

// giflib coding straight into the file, a frame at a time, so that a
// recording's memory does not grow with its length. The global colour table
// stands in front of the frames but is known only after the last one, so
// giflib writes its screen descriptor with a provisional table of the most
// entries, and Finish writes the real one over its start and drops the rest.
// Each frame is coded with the fewest bits that the colours seen so far need,
// which is what keeps the LZW codes short.
class TGifEncoder {
public:
    TGifEncoder(TWholeFile& out, int width, int height);
    TGifEncoder(const TGifEncoder&) = delete;
    TGifEncoder& operator=(const TGifEncoder&) = delete;

    void Add(const uint32_t* pixels);
    void Finish();

private:
    static int Append(GifFileType* gif, const GifByteType* data, int length);
    void Check(int status);
    uint16_t IndexOf(uint32_t color);
    struct TRect {
        size_t Left, Right, Top, Bottom; // [Left, Right) x [Top, Bottom)
    };
    TRect ChangedRect(const uint32_t* pixels) const;
    void PutLines(const TRect& r, int transparent);

    TWholeFile& out_;
    size_t width_, height_;
    std::exception_ptr failedWrite_;        // what the file threw inside giflib's call
    uint64_t screenEnd_ = 0;                // giflib's screen descriptor and provisional table end here
    std::unique_ptr<GifFileType, TGifCloser> gif_;
    std::vector<uint32_t> previous_;        // the frame before, as shown; empty before the first
    std::vector<uint32_t> palette_;         // 0xRRGGBB, in the order the colours first appear
    std::unordered_map<uint32_t, uint16_t> index_;
    uint32_t lastColor_ = NoColor;          // runs of one colour are the rule on the plate
    uint16_t lastIndex_ = 0;
    size_t tableEntries_ = 2;               // the colours and transparent indices used so far
    std::vector<uint16_t> indices_;         // the changed rectangle of the frame being added
    std::vector<GifPixelType> row_;
};

TGifEncoder::TGifEncoder(TWholeFile& out, int width, int height)
    : out_(out), width_(size_t(width)), height_(size_t(height))
{
    int error = 0;
    gif_.reset(EGifOpen(this, &TGifEncoder::Append, &error));
    if (!gif_)
        throw std::bad_alloc(); // the only way giflib's open fails without a file
    EGifSetGifVersion(gif_.get(), true);
    ColorMapObject* provisional = GifMakeMapObject(int(MaxColors), nullptr);
    if (!provisional)
        throw std::bad_alloc();
    const int status = EGifPutScreenDesc(gif_.get(), width, height, 8, 0, provisional); // giflib keeps a copy
    GifFreeMapObject(provisional);
    Check(status);
    screenEnd_ = out_.Size();

    // Loop for ever.
    static const char Netscape[] = "NETSCAPE2.0";
    static const GifByteType Loop[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif_.get(), 11, Netscape));
    Check(EGifPutExtensionBlock(gif_.get(), 3, Loop));
    Check(EGifPutExtensionTrailer(gif_.get()));
}

// No exception may cross giflib's C frames: the file's is kept for Check.
int TGifEncoder::Append(GifFileType* gif, const GifByteType* data, int length)
{
    auto* self = static_cast<TGifEncoder*>(gif->UserData);
    try {
        self->out_.Write(data, size_t(length));
        return length;
    } catch (...) {
        self->failedWrite_ = std::current_exception();
        return 0;
    }
}

void TGifEncoder::Check(int status)
{
    if (failedWrite_)
        std::rethrow_exception(std::exchange(failedWrite_, nullptr));
    if (status != GIF_OK)
        out_.Fail(GifErrorString(gif_ ? gif_->Error : E_GIF_ERR_WRITE_FAILED));
}

uint16_t TGifEncoder::IndexOf(uint32_t color)
{
    if (color == lastColor_)
        return lastIndex_;
    auto it = index_.find(color);
    if (it == index_.end()) {
        if (palette_.size() == MaxColors)
            out_.Fail("more than 256 colours");
        it = index_.emplace(color, uint16_t(palette_.size())).first;
        palette_.push_back(color);
    }
    lastColor_ = color;
    lastIndex_ = it->second;
    return lastIndex_;
}

TGifEncoder::TRect TGifEncoder::ChangedRect(const uint32_t* pixels) const
{
    const size_t w = width_, h = height_;
    if (previous_.empty())
        return {0, w, 0, h}; // the first frame is whole
    TRect r{w, 0, h, 0};
    for (size_t y = 0; y < h; ++y) {
        const uint32_t* now = pixels + y * w;
        const uint32_t* before = previous_.data() + y * w;
        size_t x0 = 0;
        while (x0 < w && ((now[x0] ^ before[x0]) & RgbMask) == 0)
            ++x0;
        if (x0 == w)
            continue;
        size_t x1 = w;
        while (((now[x1 - 1] ^ before[x1 - 1]) & RgbMask) == 0)
            --x1;
        r.Top = std::min(r.Top, y);
        r.Bottom = y + 1;
        r.Left = std::min(r.Left, x0);
        r.Right = std::max(r.Right, x1);
    }
    // Nothing changed (a paused plate): one pixel keeps the frame and its delay.
    if (r.Top == h)
        r = {0, 1, 0, 1};
    return r;
}

void TGifEncoder::Add(const uint32_t* pixels)
{
    const TRect r = ChangedRect(pixels);
    const size_t rw = r.Right - r.Left, rh = r.Bottom - r.Top;

    // The rectangle's colours, new ones joining the palette.
    const bool first = previous_.empty();
    indices_.resize(rw * rh);
    bool anyUnchanged = false;
    for (size_t y = 0; y < rh; ++y)
        for (size_t x = 0; x < rw; ++x) {
            const size_t at = (r.Top + y) * width_ + r.Left + x;
            const uint32_t color = pixels[at] & RgbMask;
            const bool same = !first && color == (previous_[at] & RgbMask);
            anyUnchanged = anyUnchanged || same;
            indices_[y * rw + x] = same ? Unchanged : IndexOf(color);
        }

    // Unchanged pixels are transparent, the index after the palette, while
    // the palette leaves one free; they show the frame before either way.
    const int transparent = anyUnchanged && palette_.size() < MaxColors ? int(palette_.size()) : NO_TRANSPARENT_COLOR;
    const size_t entries = palette_.size() + (transparent == NO_TRANSPARENT_COLOR ? 0 : 1);
    tableEntries_ = std::max(tableEntries_, entries);

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = GifFrameDelay;
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension));

    // giflib takes the LZW code size from the global table it holds; one of
    // the size the frame needs gives the shortest codes.
    ColorMapObject* sized = GifMakeMapObject(1 << TableBits(std::max(entries, size_t(2))), nullptr);
    if (!sized)
        throw std::bad_alloc();
    GifFreeMapObject(gif_->SColorMap);
    gif_->SColorMap = sized;

    PutLines(r, transparent);
    previous_.assign(pixels, pixels + width_ * height_);
}

void TGifEncoder::PutLines(const TRect& r, int transparent)
{
    const size_t rw = r.Right - r.Left, rh = r.Bottom - r.Top;
    Check(EGifPutImageDesc(gif_.get(), int(r.Left), int(r.Top), int(rw), int(rh), false, nullptr));
    row_.resize(rw);
    for (size_t y = 0; y < rh; ++y) {
        for (size_t x = 0; x < rw; ++x) {
            const uint16_t index = indices_[y * rw + x];
            row_[x] = GifPixelType(index != Unchanged ? index
                                   : transparent != NO_TRANSPARENT_COLOR
                                       ? uint16_t(transparent)
                                       : IndexOf(previous_[(r.Top + y) * width_ + r.Left + x] & RgbMask));
        }
        Check(EGifPutLine(gif_.get(), row_.data(), int(rw)));
    }
}

void TGifEncoder::Finish()
{
    int error = 0;
    const int status = EGifCloseFile(gif_.release(), &error); // writes the trailer
    if (failedWrite_)
        std::rethrow_exception(std::exchange(failedWrite_, nullptr));
    if (status != GIF_OK)
        out_.Fail(GifErrorString(error));

    // Our screen descriptor with the real table over giflib's, whose
    // provisional table's rest then goes.
    const int bits = TableBits(tableEntries_);
    std::vector<uint8_t> screen = {'G', 'I', 'F', '8', '9', 'a'};
    const auto word = [&screen](size_t v) {
        screen.push_back(uint8_t(v & 0xFF));
        screen.push_back(uint8_t(v >> 8));
    };
    word(width_);
    word(height_);
    screen.push_back(uint8_t(0x80 | 0x70 | (bits - 1))); // a global table; 8 bits a primary, as the plate draws
    screen.push_back(0);                                  // background: the first colour
    screen.push_back(0);                                  // square pixels
    for (size_t i = 0; i < (size_t(1) << bits); ++i) {
        const uint32_t color = i < palette_.size() ? palette_[i] : 0;
        screen.push_back(uint8_t(color >> 16));
        screen.push_back(uint8_t(color >> 8));
        screen.push_back(uint8_t(color));
    }
    out_.Overwrite(0, screen.data(), screen.size());
    out_.Erase(screen.size(), screenEnd_);
}

} // namespace

void WriteGif(const std::string& file, int width, int height, int32_t frames,
              const std::function<const uint32_t*()>& nextFrame)
{
    if (!EndsInGif(file))
        throw TBadLine{"only GIF animations can be written"};
    // Memory that runs out, for the frames or for their coding, fails the
    // recording as a full disk would: the file is not written.
    try {
        TWholeFile out(file);
        TGifEncoder gif(out, width, height);
        for (int32_t k = 0; k < frames; ++k)
            gif.Add(nextFrame());
        gif.Finish();
        out.Commit();
    } catch (const std::bad_alloc&) {
        throw TBadLine{"cannot write " + file + ": " + std::strerror(ENOMEM)};
    }
}
