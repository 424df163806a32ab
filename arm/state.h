#pragma once
// The simulator state: every value the program keeps, as globals with static
// storage for the whole run. Screen regions are in screen pixels; the stand,
// the links and the claw in work-area pixels; angles in whole degrees from
// +x towards +y (clockwise on the screen), never reduced modulo 360.

#include <cstdint>

// Frame control.
extern int16_t curpage;  // page on which the next frame is drawn, 0 or 1
extern int16_t step;     // degrees per arrow key

// Work area, screen pixels.
extern int16_t wasx, wasy, waex, waey;
// Control area, screen pixels.
extern int16_t ctsx, ctsy, ctex, ctey;
// Stand, work-area pixels.
extern int16_t stx1, sty1, stx2, sty2;

// Link 1: base, far end, absolute angle, length, width, limits.
extern int16_t a1xb, a1yb, a1xf, a1yf, a1theta, a1len, a1width, a1thetamax, a1thetamin;
// Link 2: as link 1, with the joint angle relative to link 1 after theta.
extern int16_t a2xb, a2yb, a2xf, a2yf, a2theta, a2phi, a2len, a2width, a2phimax, a2phimin;
// Link 3: likewise, relative to link 2.
extern int16_t a3xb, a3yb, a3xf, a3yf, a3theta, a3phi, a3len, a3width, a3phimax, a3phimin;

// Claw: segment length and width, clamp state (1 closed, 0 open), and per
// segment its start, end, absolute angle and angle relative to what it hangs
// from. Segments 0 and 1 are one finger, 2 and 3 the other.
extern int16_t clen, cwidth, cstat;
extern int16_t cxb[4], cyb[4], cxf[4], cyf[4], ctheta[4], cphi[4];

// Gives the configured variables their start-up values, in the order of the
// tables above. The computed ones are left to the first Modify.
void SetStartValues();
