/*
 * Keeps the state that Modify turns into a pose; SetStartValues supplies its lengths, joint angles
 * and clamp state, so must run first.
 */
#include "arm/state.h"

int16_t curpage;
// Even, like the start angles and limits: TurnJoint tests before stepping, so from 159 a turn
// would reach 161, past 160.
int16_t step = 2;

int16_t wasx, wasy, waex, waey;
int16_t ctsx, ctsy, ctex, ctey;
int16_t stx1, sty1, stx2, sty2;

int16_t a1xb, a1yb, a1xf, a1yf, a1theta, a1len, a1width, a1thetamax, a1thetamin;
int16_t a2xb, a2yb, a2xf, a2yf, a2theta, a2phi, a2len, a2width, a2phimax, a2phimin;
int16_t a3xb, a3yb, a3xf, a3yf, a3theta, a3phi, a3len, a3width, a3phimax, a3phimin;

int16_t clen, cwidth, cstat;
int16_t cxb[4], cyb[4], cxf[4], cyf[4], ctheta[4], cphi[4];

void SetStartValues() {
  wasx = 145;
  wasy = 23;
  waex = 636;
  waey = 273;

  ctsx = 4;
  ctsy = 279;
  ctex = 636;
  ctey = 346;

  stx1 = 230;
  sty1 = 230;
  stx2 = 260;
  sty2 = 250;

  a1xb = 245;
  a1yb = 230;
  a1theta = -90;
  a1len = 125;
  a1width = 10;
  a1thetamax = 10;
  a1thetamin = -190;

  a2phi = 90;
  a2theta = a2phi + a1theta;
  a2len = 100;
  a2width = 8;
  a2phimax = 160;
  a2phimin = -160;

  a3phi = -90;
  a3theta = a3phi + a2theta;
  a3len = 75;
  a3width = 6;
  a3phimax = 160;
  a3phimin = -160;

  clen = 20;
  cwidth = 3;
  cstat = 1;
  cphi[0] = -45;
  // Open-claw angles although cstat is 1; the first Modify puts 90 and -90 here.
  cphi[1] = 45;
  cphi[2] = 45;
  cphi[3] = -45;
}
