/*
 * Draws a test card from fixed calls, with only two sprites moving. The left half shows the
 * outline functions in one font, the right half shows other fonts and half opacity, and the bottom
 * shows sprites and shapes. The step counter t, raised by step(), feeds nothing but two rotation
 * angles.
 */
#include "game/demo.h"

#include "draw/outline.h"

namespace grimbeak {

namespace {
const eng::SpriteRef sprChickenStand{"sprChickenStand"}, sprEagleStand{"sprEagleStand"}, sprPizza{"sprPizza"},
    sprBurger{"sprBurger"};
}

void ObjDemo::draw(eng::Canvas& c) {
    c.set_halign(eng::HAlign::Left);
    c.set_valign(eng::VAlign::Top);
    c.set_font("fntTimer");
    draw_outline(c, "draw_outline: Time: 90", 20, 20);
    draw_outline1(c, "draw_outline1: That son is you", 20, 70);
    draw_outline_transformed(c, "transformed x1.5", 20, 120, 1.5);
    draw_outline_transformed1(c, "transformed1 x1.3", 20, 190, 1.3);
    draw_multi_outline_transformed(c, "FOOD FRENZY!", 20, 250, 1.5, eng::c_yellow, eng::c_red);
    c.set_font("fntMenu");
    draw_outline(c, "fntMenu: Play Game", 620, 20);
    c.set_font("fntCredits");
    draw_outline(c, "fntCredits: Made by the Grimbeak developers", 620, 80);
    c.set_font("fntNotice");
    draw_outline(c, "fntNotice: High Score: 42", 620, 120);
    c.set_font("fntStory");
    draw_outline1(c, "fntStory: You need to defeat#Grimbeak!", 620, 160);
    // Opacity, like font and alignment, is set on the canvas and not passed with the text, so it
    // is put back to 1 after this one line.
    c.set_alpha(0.5);
    c.set_font("fntTimer");
    draw_outline(c, "half opacity", 620, 260);
    c.set_alpha(1);
    // sprites: plain, scaled, rotated, half transparent, tinted
    c.sprite(*sprChickenStand, 0, 100, 560);
    c.sprite(*sprChickenStand, 0, 250, 560, 2, 2);
    c.sprite(*sprEagleStand, 0, 450, 560, 1, 1, 30, eng::c_white, 0.5);
    c.sprite(*sprEagleStand, 0, 600, 560, -1, 1, 0, eng::Color{120, 160, 255}, 1);
    // The angle follows t, so the pizza gains 4 a step and the burger loses 3: at t = 10 they
    // stand at 40 and -30.
    c.sprite(*sprPizza, 0, 750, 500, 1, 1, t * 4);
    c.sprite(*sprBurger, 0, 850, 500, 1.5, 1.5, -t * 3);
    c.set_color(eng::c_black);
    c.line(900, 560, 1180, 560, 3);
    c.set_color(eng::Color{255, 210, 63});
    c.circle(1040, 420, 40);
    draw_sprite_line(c, *sprBurger, 950, 350, 1150, 300, 60);
}

}  // namespace grimbeak
