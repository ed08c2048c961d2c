#include "gifwriter.h"

#include "script.h"

#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_map>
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

// The file a record line writes. It is opened before the first frame runs, so
// that a path that cannot be written stops the line with the plate unmoved,
// and removed again unless all of it reached the disk.
class TOutputFile {
public:
    explicit TOutputFile(const std::string& name)
        : name_(name), file_(std::fopen(name.c_str(), "wb"))
    {
        if (!file_)
            throw TBadLine{"cannot write " + name};
    }
    ~TOutputFile()
    {
        if (file_) {
            std::fclose(file_);
            Remove();
        }
    }
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void WriteAll(const std::vector<uint8_t>& bytes)
    {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!written || !closed) {
            Remove();
            throw TBadLine{"cannot write " + name_};
        }
    }

private:
    // Only a regular file goes: a device such as /dev/full stays where it is.
    void Remove()
    {
        std::error_code ec;
        if (std::filesystem::is_regular_file(name_, ec))
            std::filesystem::remove(name_, ec);
    }

    std::string name_;
    std::FILE* file_;
};

struct TGifCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};

// giflib coding into memory. The global colour table stands in front of the
// frames but is known only after the last one, so giflib writes its screen
// descriptor with a provisional table, and Finish puts the real one in its
// place. Each frame is coded with the fewest bits that the colours seen so far
// need, which is what keeps the LZW codes short.
class TGifEncoder {
public:
    TGifEncoder(const std::string& file, int width, int height);
    TGifEncoder(const TGifEncoder&) = delete;
    TGifEncoder& operator=(const TGifEncoder&) = delete;

    void Add(const uint32_t* pixels);
    std::vector<uint8_t> Finish();

private:
    static int Append(GifFileType* gif, const GifByteType* data, int length);
    void Check(int status) const;
    uint16_t IndexOf(uint32_t color);

    std::string file_;
    size_t width_, height_;
    std::vector<uint8_t> bytes_;            // what giflib has written
    size_t screenEnd_ = 0;                  // giflib's screen descriptor and provisional table end here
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

TGifEncoder::TGifEncoder(const std::string& file, int width, int height)
    : file_(file), width_(size_t(width)), height_(size_t(height))
{
    int error = 0;
    gif_.reset(EGifOpen(this, &TGifEncoder::Append, &error));
    if (!gif_)
        throw TBadLine{"cannot write " + file_};
    EGifSetGifVersion(gif_.get(), true);
    ColorMapObject* provisional = GifMakeMapObject(int(MaxColors), nullptr);
    if (!provisional)
        throw TBadLine{"cannot write " + file_};
    const int status = EGifPutScreenDesc(gif_.get(), width, height, 8, 0, provisional); // giflib keeps a copy
    GifFreeMapObject(provisional);
    Check(status);
    screenEnd_ = bytes_.size();

    // Loop for ever.
    static const char Netscape[] = "NETSCAPE2.0";
    static const GifByteType Loop[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif_.get(), 11, Netscape));
    Check(EGifPutExtensionBlock(gif_.get(), 3, Loop));
    Check(EGifPutExtensionTrailer(gif_.get()));
}

int TGifEncoder::Append(GifFileType* gif, const GifByteType* data, int length)
{
    auto* self = static_cast<TGifEncoder*>(gif->UserData);
    self->bytes_.insert(self->bytes_.end(), data, data + length);
    return length;
}

void TGifEncoder::Check(int status) const
{
    if (status != GIF_OK)
        throw TBadLine{"cannot write " + file_};
}

uint16_t TGifEncoder::IndexOf(uint32_t color)
{
    if (color == lastColor_)
        return lastIndex_;
    auto it = index_.find(color);
    if (it == index_.end()) {
        if (palette_.size() == MaxColors)
            throw TBadLine{"cannot write " + file_ + ": more than 256 colours"};
        it = index_.emplace(color, uint16_t(palette_.size())).first;
        palette_.push_back(color);
    }
    lastColor_ = color;
    lastIndex_ = it->second;
    return lastIndex_;
}

void TGifEncoder::Add(const uint32_t* pixels)
{
    const size_t w = width_, h = height_;

    // The rectangle [left, right) x [top, bottom) that changed since the frame
    // before; the first frame is whole.
    size_t left = 0, right = w, top = 0, bottom = h;
    const bool first = previous_.empty();
    if (!first) {
        left = w, right = 0, top = h, bottom = 0;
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
            top = std::min(top, y);
            bottom = y + 1;
            left = std::min(left, x0);
            right = std::max(right, x1);
        }
        // Nothing changed (a paused plate): one pixel keeps the frame and its delay.
        if (top == h)
            left = 0, right = 1, top = 0, bottom = 1;
    }
    const size_t rw = right - left, rh = bottom - top;

    // The rectangle's colours, new ones joining the palette.
    indices_.resize(rw * rh);
    bool anyUnchanged = false;
    for (size_t y = 0; y < rh; ++y)
        for (size_t x = 0; x < rw; ++x) {
            const size_t at = (top + y) * w + left + x;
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
        throw TBadLine{"cannot write " + file_};
    GifFreeMapObject(gif_->SColorMap);
    gif_->SColorMap = sized;

    Check(EGifPutImageDesc(gif_.get(), int(left), int(top), int(rw), int(rh), false, nullptr));
    row_.resize(rw);
    for (size_t y = 0; y < rh; ++y) {
        for (size_t x = 0; x < rw; ++x) {
            const uint16_t index = indices_[y * rw + x];
            row_[x] = GifPixelType(index != Unchanged ? index
                                   : transparent != NO_TRANSPARENT_COLOR ? uint16_t(transparent)
                                                                         : IndexOf(previous_[(top + y) * w + left + x] & RgbMask));
        }
        Check(EGifPutLine(gif_.get(), row_.data(), int(rw)));
    }

    previous_.assign(pixels, pixels + w * h);
}

std::vector<uint8_t> TGifEncoder::Finish()
{
    int error = 0;
    if (EGifCloseFile(gif_.release(), &error) != GIF_OK)
        throw TBadLine{"cannot write " + file_};

    // Our screen descriptor with the real table, then giflib's frames.
    const int bits = TableBits(tableEntries_);
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    const auto word = [&out](size_t v) {
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t(v >> 8));
    };
    word(width_);
    word(height_);
    out.push_back(uint8_t(0x80 | 0x70 | (bits - 1))); // a global table; 8 bits a primary, as the plate draws
    out.push_back(0);                                  // background: the first colour
    out.push_back(0);                                  // square pixels
    for (size_t i = 0; i < (size_t(1) << bits); ++i) {
        const uint32_t color = i < palette_.size() ? palette_[i] : 0;
        out.push_back(uint8_t(color >> 16));
        out.push_back(uint8_t(color >> 8));
        out.push_back(uint8_t(color));
    }
    out.insert(out.end(), bytes_.begin() + std::ptrdiff_t(screenEnd_), bytes_.end());
    return out;
}

} // namespace

void WriteGif(const std::string& file, int width, int height, int32_t frames,
              const std::function<const uint32_t*()>& nextFrame)
{
    if (!EndsInGif(file))
        throw TBadLine{"only GIF animations can be written"};
    TOutputFile out(file);
    TGifEncoder gif(file, width, height);
    for (int32_t k = 0; k < frames; ++k)
        gif.Add(nextFrame());
    out.WriteAll(gif.Finish());
}
