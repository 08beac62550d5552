/*
 * Loads skin images from the resource folder into textures that Skins owns, caching the shared
 * button face and slider image; two free helpers give a bank texture's window and bind it.
 */
#include "skins.h"

#include "path_join.h"
#include "texture_slot.h"

namespace morux {

TextureWindow windowOf(const TextureSlot *texture)
{
    // A null or invalid slot yields a default-constructed window.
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

ImageTexture *Skins::load(const char *file)
{
    // Each call makes a new texture, even for a file loaded before; because the vector holds
    // unique pointers, each texture's address stays fixed as the vector grows.
    ImageTexture *texture = loaded_.emplace_back(std::make_unique<ImageTexture>()).get();
    texture->setExactSize(true);
    texture->load(path(file).c_str(), decoderPath_);
    return texture;
}

ImageTexture *Skins::buttonFace()
{
    if (!buttonFace_) buttonFace_ = load("GUIbtn.rgb");
    return buttonFace_;
}

ImageTexture *Skins::customButtonFace(const char *file)
{
    buttonFace();
    return load(file);
}

ImageTexture *Skins::sliderImage()
{
    if (!sliderImage_) sliderImage_ = load("GUIslider.rgb");
    return sliderImage_;
}

}  // namespace morux
