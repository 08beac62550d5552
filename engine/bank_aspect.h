// How a texture sub-bank shows its stills and movies on the stage: stretched
// over it (the default), fitted whole inside it with black bars (letterbox or
// pillarbox), or filling it with the picture's overhang cut off. The setting
// is the first word of texture_bank000/subbankNN/aspect.txt. Pure arithmetic
// and one small file read; no GL.
#pragma once

#include <string>

namespace morux {

enum class BankAspect { Stretch, Fit, Fill };

struct BankAspectSetting {
    BankAspect mode = BankAspect::Stretch;
    std::string warning;  // set when the file says something else: it names the file
};

// The name of the file in a sub-bank folder that holds the setting.
constexpr const char *kBankAspectFile = "aspect.txt";

// Reads subBankFolder/aspect.txt: "stretch", "fit" or "fill" (any case) as its
// first word; lines starting with '#' are comments. No file: stretch, silently.
BankAspectSetting readBankAspect(const std::string &subBankFolder);

// The rectangle of a texture that the stage shows.
struct ShownRect {
    float smin, tmin, smax, tmax;
    // Reaches beyond the picture: what lies outside it must show black.
    bool letterbox;
};

// The picture's rectangle (smin, tmin)-(smax, tmax) in its texture, which is
// pictureWidth x pictureHeight pixels, as the stage of the given aspect
// (width / height) shows it in that mode: stretch keeps the rectangle; fill
// narrows it about its centre to the stage's aspect; fit widens it about its
// centre so that the whole picture shows at its own aspect. A reversed
// rectangle (tmax < tmin) stays reversed. Sizes or an aspect of 0 or less
// keep the rectangle.
ShownRect shownRect(float smin, float tmin, float smax, float tmax, double pictureWidth, double pictureHeight,
                    double stageAspect, BankAspect mode);

}  // namespace morux
