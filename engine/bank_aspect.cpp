/*
 * Reads a sub-bank's aspect setting and turns a picture's texture rectangle into the part the
 * stage shows. readBankAspect takes the first word of the first line that is not blank and not a
 * comment. shownRect then scales one span of the rectangle about its centre by the ratio of the
 * two aspects.
 */
#include "bank_aspect.h"

#include <cctype>
#include <fstream>

#include "path_join.h"

namespace morux {

namespace {

// The span lo..hi (either order) scaled by factor about its centre.
void scaleSpan(float &lo, float &hi, double factor)
{
    const double centre = (static_cast<double>(lo) + hi) / 2.0;
    // The half keeps the sign of hi - lo, so a reversed span stays reversed.
    const double half = (static_cast<double>(hi) - lo) / 2.0 * factor;
    lo = static_cast<float>(centre - half);
    hi = static_cast<float>(centre + half);
}

std::string lowerCase(std::string word)
{
    for (char &c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

}  // namespace

BankAspectSetting readBankAspect(const std::string &subBankFolder)
{
    BankAspectSetting setting;
    const std::string path = pathJoin(subBankFolder, kBankAspectFile);
    std::ifstream in(path);
    // A missing or unreadable file gives stretch with an empty warning.
    if (!in) return setting;
    std::string word;
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(" \t\r");
        // Blank lines and '#' lines are skipped; only the first other line is read.
        if (start == std::string::npos || line[start] == '#') continue;
        // The word ends at whitespace or '#', so "fit#wide" reads as fit.
        const size_t end = line.find_first_of(" \t\r#", start);
        word = lowerCase(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        break;
    }
    // A file holding only comments leaves the word empty, which gives stretch with a warning.
    if (word == "stretch") setting.mode = BankAspect::Stretch;
    else if (word == "fit") setting.mode = BankAspect::Fit;
    else if (word == "fill") setting.mode = BankAspect::Fill;
    else setting.warning = path + ": \"" + word.substr(0, 40) + "\" is not stretch, fit or fill; stretching";
    return setting;
}

ShownRect shownRect(float smin, float tmin, float smax, float tmax, double pictureWidth, double pictureHeight,
                    double stageAspect, BankAspect mode)
{
    ShownRect shown{smin, tmin, smax, tmax, false};
    // The negated comparisons also turn NaN sizes or aspects into the unchanged rectangle.
    if (mode == BankAspect::Stretch || !(pictureWidth > 0.0) || !(pictureHeight > 0.0) || !(stageAspect > 0.0))
        return shown;
    const double pictureAspect = pictureWidth / pictureHeight;
    const bool wider = pictureAspect > stageAspect;
    // Example: a 1920 x 1080 picture has aspect 1.78. On a 4:3 stage it is the wider one, so s is
    // scaled by 0.75 and the span 0 to 1 becomes 0.125 to 0.875.
    if (mode == BankAspect::Fill) {
        // The picture's longer side is cut to the stage's aspect.
        if (wider) scaleSpan(shown.smin, shown.smax, stageAspect / pictureAspect);
        else scaleSpan(shown.tmin, shown.tmax, pictureAspect / stageAspect);
        return shown;
    }
    // Fit: the stage's rectangle around the picture, bars on the short side.
    if (pictureAspect == stageAspect) return shown;
    // Same example in fit: t is scaled by 1.78 / 1.33, so the span 0 to 1 becomes about -0.17 to
    // 1.17, and the bars lie outside the picture.
    if (wider) scaleSpan(shown.tmin, shown.tmax, pictureAspect / stageAspect);
    else scaleSpan(shown.smin, shown.smax, stageAspect / pictureAspect);
    shown.letterbox = true;
    return shown;
}

}  // namespace morux
