/*
 * Copies the program's global variables to and from a GlobalValues, driven by two tables that pair
 * each global's address with the field holding its copy. SaveGlobals and LoadGlobals walk the same
 * tables in opposite directions, so one row serves both. A simulator's turn is a load, the
 * program's code, then a save; the globals are shared by the whole process, so two turns must not
 * overlap.
 */
#include "python/program_globals.h"

#include <algorithm>

#include "arm/state.h"

namespace pyarmsim {

namespace {

// A global without a row would be neither saved nor loaded, and its value would carry over from
// one simulator to the next. The name, address and field of a row must agree: all are int16_t, so
// the compiler accepts a mismatched pair.
constexpr ScalarGlobal kScalars[] = {
    {"curpage", &curpage, &GlobalValues::curpage},
    {"step", &step, &GlobalValues::step},
    {"wasx", &wasx, &GlobalValues::wasx},
    {"wasy", &wasy, &GlobalValues::wasy},
    {"waex", &waex, &GlobalValues::waex},
    {"waey", &waey, &GlobalValues::waey},
    {"ctsx", &ctsx, &GlobalValues::ctsx},
    {"ctsy", &ctsy, &GlobalValues::ctsy},
    {"ctex", &ctex, &GlobalValues::ctex},
    {"ctey", &ctey, &GlobalValues::ctey},
    {"stx1", &stx1, &GlobalValues::stx1},
    {"sty1", &sty1, &GlobalValues::sty1},
    {"stx2", &stx2, &GlobalValues::stx2},
    {"sty2", &sty2, &GlobalValues::sty2},
    {"a1xb", &a1xb, &GlobalValues::a1xb},
    {"a1yb", &a1yb, &GlobalValues::a1yb},
    {"a1xf", &a1xf, &GlobalValues::a1xf},
    {"a1yf", &a1yf, &GlobalValues::a1yf},
    {"a1theta", &a1theta, &GlobalValues::a1theta},
    {"a1len", &a1len, &GlobalValues::a1len},
    {"a1width", &a1width, &GlobalValues::a1width},
    {"a1thetamax", &a1thetamax, &GlobalValues::a1thetamax},
    {"a1thetamin", &a1thetamin, &GlobalValues::a1thetamin},
    {"a2xb", &a2xb, &GlobalValues::a2xb},
    {"a2yb", &a2yb, &GlobalValues::a2yb},
    {"a2xf", &a2xf, &GlobalValues::a2xf},
    {"a2yf", &a2yf, &GlobalValues::a2yf},
    {"a2theta", &a2theta, &GlobalValues::a2theta},
    {"a2phi", &a2phi, &GlobalValues::a2phi},
    {"a2len", &a2len, &GlobalValues::a2len},
    {"a2width", &a2width, &GlobalValues::a2width},
    {"a2phimax", &a2phimax, &GlobalValues::a2phimax},
    {"a2phimin", &a2phimin, &GlobalValues::a2phimin},
    {"a3xb", &a3xb, &GlobalValues::a3xb},
    {"a3yb", &a3yb, &GlobalValues::a3yb},
    {"a3xf", &a3xf, &GlobalValues::a3xf},
    {"a3yf", &a3yf, &GlobalValues::a3yf},
    {"a3theta", &a3theta, &GlobalValues::a3theta},
    {"a3phi", &a3phi, &GlobalValues::a3phi},
    {"a3len", &a3len, &GlobalValues::a3len},
    {"a3width", &a3width, &GlobalValues::a3width},
    {"a3phimax", &a3phimax, &GlobalValues::a3phimax},
    {"a3phimin", &a3phimin, &GlobalValues::a3phimin},
    {"clen", &clen, &GlobalValues::clen},
    {"cwidth", &cwidth, &GlobalValues::cwidth},
    {"cstat", &cstat, &GlobalValues::cstat},
};

// Each array decays to a pointer to its first element, so the row does not hold the length and the
// copies below state 4 themselves.
constexpr ArrayGlobal kArrays[] = {
    {"cxb", cxb, &GlobalValues::cxb},
    {"cyb", cyb, &GlobalValues::cyb},
    {"cxf", cxf, &GlobalValues::cxf},
    {"cyf", cyf, &GlobalValues::cyf},
    {"ctheta", ctheta, &GlobalValues::ctheta},
    {"cphi", cphi, &GlobalValues::cphi},
};

}  // namespace

// The span views a table with static storage, so it stays valid after the call.
std::span<const ScalarGlobal> ScalarGlobals() { return kScalars; }

std::span<const ArrayGlobal> ArrayGlobals() { return kArrays; }

// Overwrites every field, so `values` needs no set-up beforehand.
void SaveGlobals(GlobalValues& values) {
  for (const ScalarGlobal& scalar : kScalars) values.*scalar.value = *scalar.global;
  for (const ArrayGlobal& array : kArrays) std::copy_n(array.global, 4, (values.*array.value).begin());
}

// What the globals held before is lost unless SaveGlobals took it first.
void LoadGlobals(const GlobalValues& values) {
  for (const ScalarGlobal& scalar : kScalars) *scalar.global = values.*scalar.value;
  for (const ArrayGlobal& array : kArrays) std::copy_n((values.*array.value).begin(), 4, array.global);
}

}  // namespace pyarmsim
