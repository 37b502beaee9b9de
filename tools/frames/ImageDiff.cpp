// image-diff A.png B.png [--out DIFF.png]: compares two frames of the same
// size pixel by pixel and says whether they differ only by rounding.
//
// Rounding, for a drawn frame: colours a step or two apart (the same sums in
// another order), and a thin scatter of edge pixels that fall to the other
// side of an edge (a vertex moved by a fraction of a pixel). Anything more
// (a patch of pixels changed, a colour shifted everywhere) is a real change.
// --zoom X,Y writes beside DIFF.png a close-up (the first frame, the second,
// eight times enlarged) of the 48 x 48 pixels around X,Y (from the top left).
// Exit status: 0 same up to rounding, 1 different, 2 bad input.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Channel steps that count as rounding.
constexpr int kRoundingSteps = 2;
// Share of the frame's pixels that may flip at edges, and how many of them
// may touch each other: flipped edge pixels lie alone or in short runs.
constexpr double kMaxFlippedShare = 0.002;
constexpr int kMaxFlippedNeighbours = 2;

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool Load(const char* path, Image& out) {
    int channels = 0;
    unsigned char* data = stbi_load(path, &out.width, &out.height, &channels, 3);
    if (!data) {
        std::fprintf(stderr, "image-diff: cannot read %s: %s\n", path, stbi_failure_reason());
        return false;
    }
    out.rgb.assign(data, data + static_cast<size_t>(out.width) * out.height * 3);
    stbi_image_free(data);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string diffPath;
    int zoomX = -1, zoomY = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            diffPath = argv[++i];
        } else if (arg == "--zoom" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d", &zoomX, &zoomY) != 2) {
                std::fprintf(stderr, "image-diff: --zoom wants X,Y\n");
                return 2;
            }
        } else if (arg == "-h" || arg == "--help") {
            std::printf(
                "image-diff A.png B.png [--out DIFF.png [--zoom X,Y]]: 0 when the frames differ only by "
                "rounding\n");
            return 0;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "image-diff: give two PNG files (see --help)\n");
        return 2;
    }
    Image a, b;
    if (!Load(files[0].c_str(), a) || !Load(files[1].c_str(), b)) return 2;
    if (a.width != b.width || a.height != b.height) {
        std::printf("%s: %dx%d against %dx%d: different sizes\n", files[1].c_str(), a.width, a.height,
                    b.width, b.height);
        return 1;
    }
    const int w = a.width, h = a.height;
    std::vector<unsigned char> flipped(static_cast<size_t>(w) * h, 0);
    long rounded = 0, flips = 0;
    int largest = 0;
    for (size_t p = 0; p < flipped.size(); ++p) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a.rgb[p * 3 + k] - b.rgb[p * 3 + k]));
        largest = std::max(largest, d);
        if (d > kRoundingSteps) {
            flipped[p] = 1;
            ++flips;
        } else if (d > 0) {
            ++rounded;
        }
    }
    // Flipped pixels with more than a few flipped neighbours make a patch.
    long clustered = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!flipped[static_cast<size_t>(y) * w + x]) continue;
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h)
                        n += flipped[static_cast<size_t>(ny) * w + nx];
                }
            if (n > kMaxFlippedNeighbours) ++clustered;
        }
    const double share = static_cast<double>(flips) / static_cast<double>(flipped.size());
    const bool same = share <= kMaxFlippedShare && clustered == 0;
    std::printf(
        "%s: %ld pixels a step or two apart, %ld flipped (%.3f%%, %ld in patches), largest difference %d: "
        "%s\n",
        files[1].c_str(), rounded, flips, share * 100.0, clustered, largest,
        same ? "same up to rounding" : "DIFFERENT");
    if (!diffPath.empty()) {
        // The second frame greyed, with flipped pixels red and rounded ones blue.
        std::vector<unsigned char> out(b.rgb.size());
        for (size_t p = 0; p < flipped.size(); ++p) {
            const int grey = (b.rgb[p * 3] + b.rgb[p * 3 + 1] + b.rgb[p * 3 + 2]) / 6 + 40;
            int d = 0;
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a.rgb[p * 3 + k] - b.rgb[p * 3 + k]));
            out[p * 3] = static_cast<unsigned char>(flipped[p] ? 255 : grey);
            out[p * 3 + 1] = static_cast<unsigned char>(flipped[p] ? 0 : grey);
            out[p * 3 + 2] = static_cast<unsigned char>(flipped[p] ? 0 : (d > 0 ? 255 : grey));
        }
        if (!stbi_write_png(diffPath.c_str(), w, h, 3, out.data(), w * 3)) {
            std::fprintf(stderr, "image-diff: cannot write %s\n", diffPath.c_str());
            return 2;
        }
        if (zoomX >= 0) {
            constexpr int kSide = 48, kScale = 8, kWide = kSide * kScale * 2 + 8;
            std::vector<unsigned char> zoom(static_cast<size_t>(kWide) * kSide * kScale * 3, 255);
            for (int y = 0; y < kSide * kScale; ++y)
                for (int x = 0; x < kWide; ++x) {
                    const int side = x / (kSide * kScale + 8), local = x - side * (kSide * kScale + 8);
                    if (local >= kSide * kScale) continue;
                    const int sx = std::clamp(zoomX - kSide / 2 + local / kScale, 0, w - 1);
                    const int sy = std::clamp(zoomY - kSide / 2 + y / kScale, 0, h - 1);
                    const Image& from = side ? b : a;
                    for (int k = 0; k < 3; ++k)
                        zoom[(static_cast<size_t>(y) * kWide + x) * 3 + k] =
                            from.rgb[(static_cast<size_t>(sy) * w + sx) * 3 + k];
                }
            const std::string zoomPath = diffPath.substr(0, diffPath.rfind('.')) + "-zoom.png";
            if (!stbi_write_png(zoomPath.c_str(), kWide, kSide * kScale, 3, zoom.data(), kWide * 3)) {
                std::fprintf(stderr, "image-diff: cannot write %s\n", zoomPath.c_str());
                return 2;
            }
        }
    }
    return same ? 0 : 1;
}
