#include "skins.h"

#include "path_join.h"
#include "texture_slot.h"

namespace morux {

TextureWindow windowOf(const TextureSlot *texture)
{
    if (!texture || !texture->valid()) return {};
    return {texture->smin(), texture->smax(), texture->tmin(), texture->tmax()};
}

void bindIfLoaded(const TextureSlot *texture)
{
    if (texture) texture->bind();
}

Skins::Skins(std::string resourceFolder, std::string decoderPath)
    : resourceFolder_(std::move(resourceFolder)), decoderPath_(std::move(decoderPath))
{
}

Skins::~Skins() = default;

std::string Skins::path(const char *file) const { return pathJoin(resourceFolder_, file); }

TextureSlot *Skins::load(const char *textureName, const char *file)
{
    TextureSlot *texture = loaded_.emplace_back(std::make_unique<TextureSlot>()).get();
    texture->loadImage(textureName, path(file).c_str(), decoderPath_);
    return texture;
}

TextureSlot *Skins::buttonFace()
{
    if (!buttonFace_) buttonFace_ = load("Button", "GUIbtn.rgb");
    return buttonFace_;
}

TextureSlot *Skins::customButtonFace(const char *file)
{
    buttonFace();
    return load("custom", file);
}

TextureSlot *Skins::sliderImage()
{
    if (!sliderImage_) sliderImage_ = load("Slider", "GUIslider.rgb");
    return sliderImage_;
}

}  // namespace morux
