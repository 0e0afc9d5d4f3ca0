// Every drawing depth of the game in one table. A larger depth draws further back; instances of one
// depth draw in the order they were made. Each kind takes its depth from here when it is registered.
#pragma once

namespace grimbeak::depth {

// ---------------------------------------------------------------- a match, from the back
inline constexpr int kGround = 50;           // the ground pieces
inline constexpr int kGodsGrey = 45;         // lion level: the grey sky the gods come from
inline constexpr int kGods = 40;             // lion level: Hades, Poseidon and Zeus
inline constexpr int kLightningHigh = 39;    // lion level: a bolt high up, before it strikes
inline constexpr int kClouds = 38;           // lion level: Zeus's clouds
inline constexpr int kGuards = 5;            // elephant level: the sword throwers
inline constexpr int kStrikers = 5;          // bull level: the footballers
inline constexpr int kNinjaCharge = 4;       // panda level: the ninja gathering itself
inline constexpr int kNinjaSpark = 3;
inline constexpr int kContestants = 0;       // the chicken, the opponent and their walk-ons
inline constexpr int kCrocodile = 0;         // kangaroo level
inline constexpr int kEmbers = -1;           // lion level
inline constexpr int kSliders = -2;          // penguin level: the sliding and the knocked penguins
inline constexpr int kMonkeySquads = -2;     // monkey level: in front of the contestants, behind what is lobbed
inline constexpr int kGeysers = -2;          // lion level
inline constexpr int kProjectiles = -3;      // cannonballs, tumbleweeds: fly in front of the contestants
inline constexpr int kNinjaDash = -3, kSwords = -3, kIcicles = -3, kBoomerangs = -3, kBalls = -3;
inline constexpr int kMeteors = -3, kBolts = -3;
inline constexpr int kStampede = -4;         // bull level
inline constexpr int kGroundLightning = -4;  // lion level
inline constexpr int kFallingItems = -5;     // food and power-ups
inline constexpr int kFoodGuide = -10;       // the panel before a match
inline constexpr int kPointsRows = -11;      // its rows of dishes
inline constexpr int kSandstorm = -12;       // camel level: over the field, the contestants and the food
inline constexpr int kMarker = -15;          // the warning marker of a hazard on its way, behind the banners
inline constexpr int kBanners = -20;         // the clock, "Get Ready!", "Time Up!", the frenzy's extra food
inline constexpr int kTumble = -25;          // the knocked-out chicken flying or sliding away
inline constexpr int kKnockOutFlash = -30;   // the red flash of a knock-out
inline constexpr int kGodsFlash = -850;      // lion level: a god's flash over everything
inline constexpr int kLightningFront = -900;  // lion level: a bolt as it strikes
inline constexpr int kQuit = -1000;          // the quit control

// ---------------------------------------------------------------- the weigh-in
inline constexpr int kScale = 0;
inline constexpr int kFireworks = -10;

// ---------------------------------------------------------------- the menus
inline constexpr int kParade = 0;            // the parade's runners then follow x: the right-most in front
inline constexpr int kMenuButtons = -1000;   // share, music and settings, in front of the parade

// ---------------------------------------------------------------- the story, the orb award, the ending
inline constexpr int kPlanet = 10;
inline constexpr int kStoryPanel = 0;        // the panels, the chicken with its orb, the chicken at the end
inline constexpr int kEndCamera = -5;        // the ending's layers, between the scene and the flashes
inline constexpr int kStoryVeil = -10;       // a panel that fades to black
inline constexpr int kOrb = -10;
inline constexpr int kEndBlackBox = -20;
inline constexpr int kEndCaption = -30;
inline constexpr int kEndBlackScreen = -40;
inline constexpr int kEndFace = -50;
inline constexpr int kWhiteFlash = -100;

// ---------------------------------------------------------------- the tutorial
inline constexpr int kTutorialFruit = -5;
inline constexpr int kLesson = -20;

}  // namespace grimbeak::depth
