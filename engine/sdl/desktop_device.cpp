// The desktop adds nothing to what SDL reports (see device.h).
#include "engine/sdl/device.h"

namespace eng::sdl::device {

bool high_density() { return true; }
void opened(Engine&, SDL_Window*, SDL_Renderer*) {}
bool tilt(double&) { return false; }
bool finger(Uint32, SDL_FingerID, double, double) { return false; }
void draw(SDL_Renderer*, int, int) {}
void vibrate(int) {}
void closing() {}

}  // namespace eng::sdl::device
