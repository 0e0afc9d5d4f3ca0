// What a device adds around the SDL front end beyond what SDL itself reports. On the desktop it
// adds nothing (desktop_device.cpp); the browser build reads the page's motion sensor, draws
// on-screen steering when there is none, vibrates and keeps the screen on (engine/web/device.cpp).
#pragma once
#include <SDL.h>

namespace eng {
class Engine;
}

namespace eng::sdl::device {

// Whether the window should draw at the display's full pixel density. The browser draws at
// the page's own pixels when it has no WebGL: the software renderer fills only a window-sized
// corner of a denser canvas.
bool high_density();
// The window is open.
void opened(Engine& e, SDL_Window* w, SDL_Renderer* r);
// The tilt the device reads itself (motion sensor or on-screen steering held): true with `t`
// in -1..1 when it has one.
bool tilt(double& t);
// A finger event (the mouse's too, as finger -1) in output pixels; true when the device's own controls take it (the game does
// not see it then). `kind` is SDL_FINGERDOWN, SDL_FINGERMOTION or SDL_FINGERUP.
bool finger(Uint32 kind, SDL_FingerID id, double x, double y);
// Draws the device's own controls over the finished frame (output pixels).
void draw(SDL_Renderer* r, int w, int h);
// A buzz of `ms` milliseconds when the device can vibrate.
void vibrate(int ms);
// The window is about to close.
void closing();

}  // namespace eng::sdl::device
