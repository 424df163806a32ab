#include "platform/screen/window/window_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
// The smallest texture tried where the renderer is short of memory.
constexpr int kMinTextureWidth = 160;
constexpr int kMinTextureHeight = 120;

// The window surface's way: the rows of the picture that show changed page
// rows made in the surface and sent on; all of it, with the black bars
// around it, after anything that may have spoilt what the window shows. A
// new surface comes with every new size of the window.
class SurfacePicture final : public WindowPicture {
 public:
  SurfacePicture(SDL_Window* window, SdlFormat format) : window_(window), format_(std::move(format)) {}

  bool Present(const Page& page, const Palette& palette, std::string& failure) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
      failure = "the window has no surface";
      return false;
    }
    const SDL_Rect frame = FourByThree(surface->w, surface->h);
    if (Size(frame.w, frame.h)) shown_ = false;
    if (surface != surface_) shown_ = false;
    surface_ = surface;
    // A surface of 4-byte pixels has the picture's rows made in it, in its
    // own format; any other has them converted on the way.
    const bool direct = surface->format->BytesPerPixel == 4 && surface->pitch % 4 == 0;
    const RowSpan made = stretch_->Update(page, PixelValues(direct ? surface->format : format_.get(), palette));
    const RowSpan rows = shown_ ? made : RowSpan{0, frame.h - 1};
    if (rows.empty()) return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
      // The rows made for this frame are not in the surface: all next time.
      shown_ = false;
      failure = "the window surface cannot be locked";
      return false;
    }
    if (!shown_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(frame.y + rows.first) * surface->pitch +
               frame.x * surface->format->BytesPerPixel;
    const int count = rows.last - rows.first + 1;
    if (direct) {
      stretch_->MakeRows(rows, reinterpret_cast<uint32_t*>(to), surface->pitch / 4);
    } else {
      std::vector<uint32_t> pixels(static_cast<size_t>(frame.w) * static_cast<size_t>(count));
      stretch_->MakeRows(rows, pixels.data(), frame.w);
      SDL_ConvertPixels(frame.w, count, kTextureFormat, pixels.data(), frame.w * 4, surface->format->format, to,
                        surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect sent = {frame.x, frame.y + rows.first, frame.w, count};
    shown_ = (shown_ ? SDL_UpdateWindowSurfaceRects(window_, &sent, 1) : SDL_UpdateWindowSurface(window_)) == 0;
    if (!shown_) {
      failure = "the window surface cannot be sent";
      return false;
    }
    return true;
  }

  void Spoilt() override { shown_ = false; }

 private:
  SDL_Window* window_;
  SdlFormat format_;                      // kTextureFormat, for surfaces of other formats
  const SDL_Surface* surface_ = nullptr;  // the window surface last written
  bool shown_ = false;                    // the window shows all that surface_ holds, as of the last update
};

// The renderer's way: the rows of the picture that show changed page rows
// made again in the texture, then the texture shown. A frame larger than
// the renderer's textures gets the largest picture they hold, which the
// renderer then stretches; a renderer short of memory, smaller ones.
class TexturePicture final : public WindowPicture {
 public:
  TexturePicture(SdlRenderer renderer, SdlFormat format) : renderer_(std::move(renderer)), format_(std::move(format)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
      if (info.max_texture_width > 0) maxWidth_ = info.max_texture_width;
      if (info.max_texture_height > 0) maxHeight_ = info.max_texture_height;
    }
  }

  // A texture for the renderer's size as the window opens; false where it
  // has no size or no texture can be made.
  bool Prepare() {
    SDL_Rect frame;
    return OutputFrame(frame) && Fit(frame);
  }

  bool Present(const Page& page, const Palette& palette, std::string& failure) override {
    SDL_Rect frame;
    if (!OutputFrame(frame)) {
      failure = "the renderer has no size";
      return false;
    }
    // A texture that cannot be written is given up for a new one, made
    // whole, before the frame is.
    for (int attempt = 1;; ++attempt) {
      if (!Fit(frame)) {
        failure = "no texture for it";
        return false;
      }
      if (Write(page, palette)) break;
      Lost();
      if (attempt == 2) {
        failure = "its texture cannot be written";
        return false;
      }
    }
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &frame);
    SDL_RenderPresent(renderer_.get());
    return true;
  }

  void Lost() override {
    texture_.reset();
    stretch_.reset();
  }

 private:
  // The 4:3 frame inside the renderer's output; false where it has no size.
  bool OutputFrame(SDL_Rect& frame) const {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0 || width <= 0 || height <= 0) return false;
    frame = FourByThree(width, height);
    return true;
  }

  // A texture for a frame of that size, unless there is one already.
  bool Fit(const SDL_Rect& frame) {
    int width = frame.w;
    int height = frame.h;
    if (width > maxWidth_ || height > maxHeight_) {
      width = std::min(maxWidth_, maxHeight_ * 4 / 3);
      height = width * 3 / 4;
    }
    if (texture_ != nullptr && stretch_->width() == width && stretch_->height() == height) return true;
    // A new texture holds nothing: its picture is made whole.
    Lost();
    for (;;) {
      texture_.reset(SDL_CreateTexture(renderer_.get(), kTextureFormat, SDL_TEXTUREACCESS_STREAMING, width, height));
      if (texture_ != nullptr) break;
      if (width <= kMinTextureWidth || height <= kMinTextureHeight) return false;
      width /= 2;
      height /= 2;
    }
    SDL_SetTextureScaleMode(texture_.get(), width == frame.w ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    Size(width, height);
    return true;
  }

  // Makes the rows of the picture that changed into the texture; false
  // where it cannot be locked.
  bool Write(const Page& page, const Palette& palette) {
    const RowSpan made = stretch_->Update(page, PixelValues(format_.get(), palette));
    if (made.empty()) return true;
    const SDL_Rect rows = {0, made.first, stretch_->width(), made.last - made.first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), &rows, &pixels, &pitch) != 0) return false;
    stretch_->MakeRows(made, static_cast<uint32_t*>(pixels), pitch / static_cast<int>(sizeof(uint32_t)));
    SDL_UnlockTexture(texture_.get());
    return true;
  }

  // Before the renderer: the texture goes first.
  SdlRenderer renderer_;
  SdlFormat format_;  // kTextureFormat
  SdlTexture texture_;  // the picture, copied to the window 1:1
  int maxWidth_ = 16384;  // the largest texture the renderer takes
  int maxHeight_ = 16384;
};

// Whether the picture should go through a renderer rather than the window
// surface: where the user names a render driver, and where the window has
// more pixels than points, as SDL's surface may have only the points.
bool UseRenderer(SDL_Window* window) {
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver != nullptr && *driver != '\0') return true;
  int width = 0;
  int height = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
  return pixelWidth != width || pixelHeight != height;
}

}  // namespace

SDL_Rect FourByThree(int width, int height) {
  SDL_Rect frame;
  if (width * 3 > height * 4) {
    frame.h = height;
    frame.w = height * 4 / 3;
  } else {
    frame.w = width;
    frame.h = width * 3 / 4;
  }
  frame.x = (width - frame.w) / 2;
  frame.y = (height - frame.h) / 2;
  return frame;
}

void WindowPicture::MarkChanged(const Changes& shown) {
  if (stretch_ != nullptr) stretch_->MarkChanged(shown);
}

bool WindowPicture::Size(int width, int height) {
  if (stretch_ != nullptr && stretch_->width() == width && stretch_->height() == height) return false;
  stretch_ = std::make_unique<Stretch>(width, height);
  return true;
}

PixelTable WindowPicture::PixelValues(const SDL_PixelFormat* format, const Palette& palette) {
  PixelTable table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const uint32_t rgb = palette[i];
    table[i] =
        SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  }
  return table;
}

std::unique_ptr<WindowPicture> OpenPicture(SDL_Window* window, std::string& error) {
  SdlFormat format(SDL_AllocFormat(kTextureFormat));
  if (format == nullptr) {
    error = NoWindow("no pixel format");
    return nullptr;
  }
  if (!UseRenderer(window)) {
    if (SDL_GetWindowSurface(window) == nullptr) {
      error = NoWindow("no window surface");
      return nullptr;
    }
    return std::make_unique<SurfacePicture>(window, std::move(format));
  }
  SdlRenderer renderer(SDL_CreateRenderer(window, -1, 0));
  if (renderer == nullptr) {
    error = NoWindow("no renderer");
    return nullptr;
  }
  auto picture = std::make_unique<TexturePicture>(std::move(renderer), std::move(format));
  if (!picture->Prepare()) {
    error = NoWindow("no texture");
    return nullptr;
  }
  return picture;
}

}  // namespace platform
