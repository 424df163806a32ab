// The pose that Modify computes, held against worked poses, and the joint
// limits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arm/kinematics.h"
#include "arm/state.h"
#include "platform/keys/key_source.h"
#include "platform/keys/keyqueue.h"

namespace {

constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kUp = 72;

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

struct Segment {
  Point from, to;
  bool operator==(const Segment&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Segment& s) {
  return out << "(" << s.from.x << ", " << s.from.y << ") -> (" << s.to.x << ", " << s.to.y << ")";
}

// Arrow presses on one joint, each handed to Modify as the event loop does.
void Press(int16_t joint, uint8_t scanCode, int times) {
  for (int i = 0; i < times; ++i) {
    platform::PushKey(scanCode);
    Modify(joint);
  }
}

class Kinematics : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetKeySource(nullptr);
    platform::ClearKeys();
    SetStartValues();
    Modify(0);
  }

  static std::vector<Segment> Links() {
    return {{{a1xb, a1yb}, {a1xf, a1yf}}, {{a2xb, a2yb}, {a2xf, a2yf}}, {{a3xb, a3yb}, {a3xf, a3yf}}};
  }
  static std::vector<Segment> Claw() {
    std::vector<Segment> claw;
    for (int i = 0; i < 4; ++i) claw.push_back({{cxb[i], cyb[i]}, {cxf[i], cyf[i]}});
    return claw;
  }
};

struct PoseCase {
  std::string name;
  int16_t joint;  // the joint the presses turn
  uint8_t key;
  int presses;
  int16_t clamp;  // cstat
  std::vector<Segment> links;
  std::vector<Segment> claw;
  std::vector<int> absolute;  // a2theta, a3theta, ctheta[0..3]
};

const std::vector<PoseCase> kPoses = {
    {"initial pose, closed", 3, kRight, 0, 1,
     {{{245, 230}, {245, 105}}, {{245, 105}, {345, 105}}, {{345, 105}, {345, 30}}},
     {{{345, 30}, {330, 15}}, {{330, 15}, {344, 0}}, {{345, 30}, {359, 15}}, {{359, 15}, {344, 0}}},
     {0, -90, -135, -45, -45, -135}},
    {"initial pose, open", 3, kRight, 0, 0,
     {{{245, 230}, {245, 105}}, {{245, 105}, {345, 105}}, {{345, 105}, {345, 30}}},
     {{{345, 30}, {330, 15}}, {{330, 15}, {330, -5}}, {{345, 30}, {359, 15}}, {{359, 15}, {359, -5}}},
     {0, -90, -135, -90, -45, -90}},
    // The sine of -180 is a tiny negative residue: link 1 ends one pixel above
    // its base, and link 3 one above its own.
    {"link 1 at -180, closed", 1, kLeft, 45, 1,
     {{{245, 230}, {120, 229}}, {{120, 229}, {120, 129}}, {{120, 129}, {45, 128}}},
     {{{45, 128}, {30, 142}}, {{30, 142}, {15, 127}}, {{45, 128}, {30, 113}}, {{30, 113}, {15, 127}}},
     {-90, -180, -225, -135, -135, -225}},
    // Segment 2 ends at y -10.14, truncated toward zero: the tips stand one
    // pixel apart.
    {"joint 2 at 0, closed", 2, kLeft, 45, 1,
     {{{245, 230}, {245, 105}}, {{245, 105}, {245, 5}}, {{245, 5}, {170, 4}}},
     {{{170, 4}, {155, 18}}, {{155, 18}, {140, 3}}, {{170, 4}, {155, -10}}, {{155, -10}, {140, 4}}},
     {-90, -180, -225, -135, -135, -225}},
    // The tips lie at y -4.99 and -3.99 and truncate toward zero.
    {"joint 3 at -88, open", 3, kRight, 1, 0,
     {{{245, 230}, {245, 105}}, {{245, 105}, {345, 105}}, {{345, 105}, {347, 30}}},
     {{{347, 30}, {333, 15}}, {{333, 15}, {333, -4}}, {{347, 30}, {361, 16}}, {{361, 16}, {361, -3}}},
     {0, -88, -133, -88, -43, -88}},
};

TEST_F(Kinematics, PosesMatchTheWorkedCases) {
  for (const PoseCase& pose : kPoses) {
    SCOPED_TRACE(pose.name);
    SetUp();
    cstat = pose.clamp;
    Modify(0);
    Press(pose.joint, pose.key, pose.presses);
    EXPECT_EQ(Links(), pose.links);
    EXPECT_EQ(Claw(), pose.claw);
    EXPECT_EQ((std::vector<int>{a2theta, a3theta, ctheta[0], ctheta[1], ctheta[2], ctheta[3]}),
              pose.absolute);
    EXPECT_EQ(a2theta, a1theta + a2phi);
    EXPECT_EQ(a3theta, a2theta + a3phi);
  }
}

TEST_F(Kinematics, ClawAnglesFollowTheClamp) {
  EXPECT_EQ((std::vector<int>{cphi[0], cphi[1], cphi[2], cphi[3]}), (std::vector<int>{-45, 90, 45, -90}));
  cstat = 0;
  Modify(0);
  EXPECT_EQ((std::vector<int>{cphi[0], cphi[1], cphi[2], cphi[3]}), (std::vector<int>{-45, 45, 45, -45}));
}

TEST_F(Kinematics, StartValuesBeforeTheFirstModifyAreTheOpenShape) {
  SetStartValues();
  EXPECT_EQ(cstat, 1);
  EXPECT_EQ((std::vector<int>{cphi[0], cphi[1], cphi[2], cphi[3]}), (std::vector<int>{-45, 45, 45, -45}));
  EXPECT_EQ(a2theta, 0);
  EXPECT_EQ(a3theta, -90);
  EXPECT_EQ(step, 2);
}

struct LimitCase {
  int16_t joint;
  uint8_t key;
  int presses;
  int16_t limit;
};

int16_t JointValue(int16_t joint) { return joint == 1 ? a1theta : joint == 2 ? a2phi : a3phi; }

TEST_F(Kinematics, JointsStopExactlyAtTheirLimits) {
  const LimitCase cases[] = {
      {1, kLeft, 50, -190}, {1, kRight, 50, 10},  {2, kLeft, 125, -160},
      {2, kRight, 35, 160}, {3, kLeft, 35, -160}, {3, kRight, 125, 160},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE("joint " + std::to_string(c.joint) + " key " + std::to_string(c.key));
    SetUp();
    Press(c.joint, c.key, c.presses - 1);
    EXPECT_NE(JointValue(c.joint), c.limit) << "reached the limit a press early";
    Press(c.joint, c.key, 1);
    EXPECT_EQ(JointValue(c.joint), c.limit);
    const auto links = Links();
    const auto claw = Claw();
    Press(c.joint, c.key, 1);
    EXPECT_EQ(JointValue(c.joint), c.limit);
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(Claw(), claw);
  }
}

TEST_F(Kinematics, OtherScanCodesAndPlainRecomputationTurnNothing) {
  const auto links = Links();
  const auto claw = Claw();
  for (int16_t joint : {1, 2, 3}) {
    for (uint8_t code : {kUp, uint8_t{80}, uint8_t{59}, uint8_t{0}, uint8_t{255}}) {
      Press(joint, code, 1);
    }
  }
  EXPECT_EQ(Links(), links);
  EXPECT_EQ(Claw(), claw);
  EXPECT_EQ((std::vector<int>{a1theta, a2phi, a3phi}), (std::vector<int>{-90, 90, -90}));
}

TEST_F(Kinematics, ModifyWithNoJointReadsNoKey) {
  platform::PushKey(kRight);
  Modify(0);
  EXPECT_EQ(a3phi, -90);
  // The waiting code is still there for the next reader.
  Modify(3);
  EXPECT_EQ(a3phi, -88);
}

TEST_F(Kinematics, EachJointTurnsTheLinksBeyondIt) {
  Press(1, kRight, 1);
  EXPECT_EQ(a1theta, -88);
  EXPECT_EQ(a2theta, 2);
  Press(2, kLeft, 1);
  EXPECT_EQ(a2phi, 88);
  EXPECT_EQ(a3theta, -90 + 2 - 2);
}

// The end point sums are carried in the extended format. Held in double
// precision, link 3 of the -180 pose, from (120, 129), would end at y 129:
// 129 - 9.2e-15 rounds back to 129 there, but truncates to 128 here.
TEST(Precision, ExtendedSumsKeepTheResidueThatDoublesLose) {
  const float sint = static_cast<float>(std::sin(Deg2Rad(-180)));
  ASSERT_LT(sint, 0.0f);
  const double inDouble = 129.0 + 75.0 * static_cast<double>(sint);
  EXPECT_EQ(static_cast<int16_t>(inDouble), 129);

  int16_t xf = 0;
  int16_t yf = 0;
  Calculate(120, 129, xf, yf, 75, -180);
  EXPECT_EQ(xf, 45);
  EXPECT_EQ(yf, 128);
}

struct CalculateCase {
  int16_t theta;
  int16_t xf, yf;  // from (100, 100), length 50
};

// Multiples of 90 degrees: a tiny offset toward zero takes a coordinate one
// pixel toward zero; away from zero, or on zero, it changes nothing.
TEST(Precision, QuarterTurnsTruncateTowardZero) {
  const CalculateCase cases[] = {
      {0, 150, 100}, {90, 100, 150}, {-90, 100, 50}, {180, 50, 100}, {-180, 50, 99},
  };
  for (const CalculateCase& c : cases) {
    SCOPED_TRACE("theta " + std::to_string(c.theta));
    int16_t xf = 0;
    int16_t yf = 0;
    Calculate(100, 100, xf, yf, 50, c.theta);
    EXPECT_EQ(xf, c.xf);
    EXPECT_EQ(yf, c.yf);
  }
}

}  // namespace
