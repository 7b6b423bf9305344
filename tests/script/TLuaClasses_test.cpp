/*
 * Runs Lua snippets against the vector and matrix classes, and against a small link class
 * registered here, and compares the text that comes back. The link class is added once for the
 * suite; each test then loads its own environment in which V and M name the vector and matrix
 * classes. Tables of cases go through check, which hands each snippet to the fixture's call
 * operator, where several results come back joined by blanks and a raised error as text beginning
 * with "error: ". The closing test replaces fixed texts by random placements and a numeric
 * tolerance.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "script/ScriptFixture.h"
#include "script/TLuaMatrix.h"
#include "script/TLuaVector.h"

using namespace zarvo_test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// A link class of the test: linked to a number, with a colour property.
int targets[2];
// The link is the address of a slot in targets, so two objects made for the same slot count as
// having the same link, and a null target is the unlinked state. A clone takes over the target but
// begins with colour 4 again.
class TestLink : public TLuaObject {
public:
    explicit TestLink(int* target) : target(target) {}
    const void* getLink() const override { return target; }
    const char* getLinkError() const override { return "Active test link needed."; }
    TLuaObject* clone() const override { return new TestLink(target); }
    const char* getMetaName() const override { return "zrvTest"; }
    // Serves both directions, with isGet choosing between them. The value is an int, so a fraction
    // is gone before it is stored: setting 7.9 keeps 7.
    void getSetColorProp(int& value, int, bool isGet, TLuaArgs&) override {
        if (isGet)
            value = color;
        else
            color = value;
    }
    int* target;
    int color = 4;
};

// Called through __call, so argument 1 is the class table and the number is argument 2. It is
// reduced modulo 2: 1 and 3 share slot 1, and 2 gets slot 0. With no number the target stays null.
// The number has to be read before clearStack drops it.
int makeLink(lua_State* L) {
    TLuaArgs args(L);
    int* target = nullptr;
    if (args.count() >= 2)
        target = &targets[int(luaL_checkinteger(L, 2)) % 2];
    args.clearStack();
    args.pushObject(new TestLink(target));
    return 1;
}
// Shows the usual opening of a method: checkSelf verifies the type and argument count, then
// checkLink raises the object's own getLinkError text when the link is null.
int needLink(lua_State* L) {
    TLuaArgs args(L);
    int n = 0;
    args.checkSelf("zrvTest", 1, n, -1)->checkLink(&args);
    return 0;
}
// Lua consults __newindex just for keys the table does not hold yet. That is why a new key is
// refused while assigning __call, which is already there, goes through.
const luaL_Reg testClassFns[] = {{"__call", makeLink}, {"__newindex", luaReadOnlyGuard}, {nullptr, nullptr}};
const luaL_Reg testMethods[] = {
    {"isLinked", [](lua_State* L) { return luaCommonIsLinked(L, "zrvTest"); }},
    {"hasSameLink", [](lua_State* L) { return luaCommonHasSameLink(L, "zrvTest"); }},
    {"getColor", [](lua_State* L) { return luaColorProp(L, "zrvTest", 0, true); }},
    {"setColor", [](lua_State* L) { return luaColorProp(L, "zrvTest", 0, false); }},
    {"need", needLink},
    {"__gc", [](lua_State* L) { return luaCommonGc(L, "zrvTest"); }},
    {nullptr, nullptr}};

struct LuaClassTest : ScriptFixture, ::testing::Test {
    // gtest calls this once before the first test of the suite, so the class is registered before
    // SetUp loads any environment.
    static void SetUpTestSuite() { addLuaClass({"test", testClassFns, "zrvTest", testMethods}); }
    void SetUp() override { env = load("c.lua", "V, M = zrv.vector, zrv.matrix\n"); }
    std::string operator()(const std::string& code) { return eval(env, code); }
    TLuaEnv* env = nullptr;
};

struct Case {
    const char* code;
    const char* expected;
};

void check(LuaClassTest& t, const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(t(c.code), c.expected) << c.code;
}

TEST_F(LuaClassTest, FrameworkArgumentCountsSelfChecksAndReadOnlyClassTables) {
    // Counts include the object itself: V(1,2,3):getX(1) passes two arguments where one is wanted.
    // Two new vectors differ under == because they are separate objects, though both share one
    // metatable. Colours cross into Lua as floats, so the stored int 4 reads as 4.0.
    check(*this, {
        {"return V(1,2,3):getX(1)", "error: test:1: Invalid number of parameters."},
        {"return getmetatable(V()) == getmetatable(V(1)), getmetatable(V()).getX ~= nil", "true true"},
        {"zrv.vector.x = 1", "error: test:1: Attempt to change read only table."},
        {"zrv.test.__call = zrv.test.__call return 'ok'", "ok"},
        {"return V() == V()", "false"},
        // 2 / 3 arguments against a minimum of 1 with -1 (exactly) and -2 (no bound).
        {"return zrv.test(1):isLinked(2)", "error: test:1: Invalid number of parameters."},
        {"return zrv.test(1):hasSameLink()", "error: test:1: Invalid number of parameters."},
        {"return zrv.test(1):hasSameLink(zrv.test(3)), zrv.test():hasSameLink(zrv.test())", "true true"},
        {"return zrv.test(1):hasSameLink(zrv.test(2)), zrv.test():isLinked()", "false false"},
        {"zrv.test():need()", "error: test:1: Active test link needed."},
        {"local t = zrv.test(1) local c = t:getColor() t:setColor(7.9) return math.type(c), c, t:getColor()",
         "float 4.0 7.0"},
    });
    // The dot call puts a matrix where the vector's self belongs, so the type check has to refuse
    // it by name.
    EXPECT_THAT((*this)("return V(1).getX(M())"), HasSubstr("zrvVector expected"));
}

TEST_F(LuaClassTest, VectorMatrixAndOrientationArgumentForms) {
    // A matrix prints its position first, then the nine rotation values. Three numbers therefore
    // fill the position, while three vectors fill the rotation and leave the position at 0. One
    // number fills every component of a vector, and a matrix given to V yields its position. The
    // text '12' is refused although Lua itself could convert it.
    check(*this, {
        {"return tostring(V(5))", "5 5 5"},
        {"return tostring(V(M(1,2,3)))", "1 2 3"},
        {"return tostring(V(M()))", "0 0 0"},
        {"return V(1,2)", "error: test:1: Invalid number of parameters."},
        {"return V('12')", "error: test:1: Invalid / unknown parameters."},
        // readMatrix: 1, 3 (numbers or vectors), 4, 9, 12 values; 5 refused.
        {"return tostring(M(V(1,2,3)))", "1 2 3 1 0 0 0 1 0 0 0 1"},
        {"return tostring(M(1,2,3))", "1 2 3 1 0 0 0 1 0 0 0 1"},
        {"return tostring(M(V(0,1,0), V(-1,0,0), V(0,0,1)))", "0 0 0 0 1 0 -1 0 0 0 0 1"},
        {"return tostring(M(V(5,6,7), V(0,1,0), V(-1,0,0), V(0,0,1)))", "5 6 7 0 1 0 -1 0 0 0 0 1"},
        {"return tostring(M(0,1,0, -1,0,0, 0,0,1))", "0 0 0 0 1 0 -1 0 0 0 0 1"},
        {"return M(1,2,3,4,5):get()", "error: test:1: Invalid number of parameters."},
        // readOrientation: 1 and 3 and 9 values; translation of the target kept.
        {"local m = M(1,2,3) m:setOri(M(9,9,9, 0,1,0,-1,0,0,0,0,1)) return tostring(m)", "1 2 3 0 1 0 -1 0 0 0 0 1"},
        {"local m = M() m:setOri(1,2) return 1", "error: test:1: Invalid number of parameters."},
    });
}

TEST_F(LuaClassTest, VectorTable) {
    // tostring rounds to three decimals and drops trailing zeros, so -0.0004 prints as 0 without a
    // sign. getDistance measures against the axis through the origin: (2,3,0) lies 3 off the x
    // axis and 2 along it. The angle to a zero vector is NaN, the one value unequal to itself. In
    // V * M the vector is a column: (1,0,0) picks the first column (0,1,0), and adding the
    // position (5,0,0) gives 5 1 0. A failed add leaves its vector unchanged.
    check(*this, {
        {"return tostring(V())", "0 0 0"},
        {"return tostring(V(1, 2.5, -0.0004))", "1 2.5 0"},
        {"return tostring(V(1/3, -2, 1000))", "0.333 -2 1000"},
        {"return tostring(V(0.25, -1.5, 1e20))", "0.25 -1.5 100000000000000000000"},
        {"return V(1,2,3):getComp(3.9), V(1,2,3):get()", "3.0 1.0 2.0 3.0"},
        {"return V():getComp(0)", "error: test:1: Index out of bound."},
        {"return V():setComp(4, 1)", "error: test:1: Index out of bound."},
        {"return V(1,1,1) / 0", "error: test:1: Division by zero detected."},
        {"return V(1,1,1) / V(1,0,1)", "error: test:1: Division by zero detected."},
        {"return tostring(V(1,2,3) * 0), tostring(V(2,4,6) / V(2,2,2)), tostring(V(1,2,3) - 1)", "0 0 0 1 2 3 0 1 2"},
        {"return tostring(V(1,0,0) * M(5,0,0, 0,-1,0, 1,0,0, 0,0,1))", "5 1 0"},
        {"local v = V() return v:normalize(), tostring(v)", "0.0 0 0 0"},
        {"return V(2,3,0):getDistance(V(1,0,0))", "3.0 2.0"},
        {"return V(1,1,1):getLength(V(1,1,4))", "3.0"},
        {"return V(1,0,0):getAngle(V(0,2,0))", "90.0"},
        {"local a = V(1,0,0):getAngle(V()) return a ~= a", "true"},
        {"return V(0,0,1):getSignedAngle(V(1,0,0), V(0,1,0)), V(0,0,1):getSignedAngle(V(0,1,0), V(1,0,0))",
         "-90.0 90.0"},
        {"return tostring(V(1,2,3):getCross(V(4,5,6))), V(1,2,3):getDot(4,5,6)", "-3 6 -3 32.0"},
        {"local v = V(1,2,3) local ok = pcall(v.add, v, 'x') return ok, tostring(v)", "false 1 2 3"},
    });
    // An operator checks its left operand as self, so a leading number is not taken for a vector,
    // and a matrix accepts no vector on its right.
    EXPECT_THAT((*this)("return 2 * V(1,1,1)"), HasSubstr("zrvVector expected"));
    EXPECT_THAT((*this)("return M() * V(1,1,1)"), HasSubstr("zrvMatrix expected"));
}

TEST_F(LuaClassTest, MatrixTable) {
    // In a*b the left matrix acts first: the origin moves to (1,0,0) and is then turned to
    // (0,1,0), while b*a leaves it at (1,0,0). getOriXCol returns the first three rotation
    // arguments, getOriXRow every third one. Inverting a singular matrix gives the identity.
    // Squaring an axis of 1e-200 underflows to 0 and one of 1e200 overflows, so its length cannot
    // come from a plain sum of squares; an axis that is zero, infinite or NaN is refused.
    check(*this, {
        {"return M():get()", "0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0"},
        {"return tostring(M())", "0 0 0 1 0 0 0 1 0 0 0 1"},
        {"return M(1,2,3, 4,5,6,7,8,9,10,11,12):get()", "1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0 10.0 11.0 12.0"},
        {"local m = M(0,0,0, 1,2,3,4,5,6,7,8,9) return tostring(m:getOriXCol()), tostring(m:getOriXRow())",
         "1 2 3 1 4 7"},
        {"local m = M() m:setRotate(90, 0,0,1) return tostring(V(m:getTransformed(1,0,0)))", "0 1 0"},
        // Translate by (1,0,0) then rotate 90 about Z; and the other order.
        {"local a, b = M(1,0,0), M() b:setRotate(90, V(0,0,1)) return tostring(V((a*b):getTransformed(0,0,0))), "
         "tostring(V((b*a):getTransformed(0,0,0)))",
         "0 1 0 1 0 0"},
        {"local a, b = M(1,0,0), M() b:setRotate(90, 0,0,1) return tostring(a:getMulAB(b)) == tostring(a*b), "
         "tostring(a:getMulBA(b)) == tostring(b*a)",
         "true true"},
        {"local m = M(1,2,3) m:mulOriAB(M(0,1,0,-1,0,0,0,0,1)) return tostring(m:getPos()), "
         "tostring(m:getMulOriAB(M()):getPos())",
         "1 2 3 0 0 0"},
        {"local m = M(1,2,3, 0,1,0,-1,0,0,0,0,1) local p = m:stripPos() return tostring(p), tostring(m)",
         "1 2 3 0 0 0 0 1 0 -1 0 0 0 0 1"},
        {"local m = M(1,2,3, 0,1,0,-1,0,0,0,0,1) local o = m:stripOri() return tostring(o), tostring(m)",
         "0 0 0 0 1 0 -1 0 0 0 0 1 1 2 3 1 0 0 0 1 0 0 0 1"},
        {"local m = M(1,2,3, 0,1,0,-1,0,0,0,0,1) m:invertOri() return tostring(m), tostring(m:getInvertedOri():getPos())",
         "1 2 3 0 -1 0 1 0 0 0 0 1 0 0 0"},
        {"return getmetatable(M(1,2,3):getInvertedPos()) == getmetatable(V())", "true"},
        {"local m = M(0,0,0, 0,0,0,0,0,0,0,0,0) m:invert() return tostring(m)", "0 0 0 1 0 0 0 1 0 0 0 1"},
        {"local m = M() m:setOriRows(V(2,0,0), V(0,2,0), V(0,0,2)) return tostring(m)", "0 0 0 1 0 0 0 1 0 0 0 1"},
        {"M():setOriRows(V(), V(), V(), V())", "error: test:1: Invalid number of parameters."},
        // An axis of any length is a direction; one without a direction is refused.
        {"local m = M() m:setRotate(90, 0,0,1e-200) return tostring(V(m:getTransformed(1,0,0)))", "0 1 0"},
        {"local m = M() m:setRotate(90, 0,0,1e200) return tostring(V(m:getTransformed(1,0,0)))", "0 1 0"},
        {"local m = M() m:setRotate(120, 1e-300) return tostring(V(m:getTransformed(1,0,0)))", "0 1 0"},
        {"local m = M() m:mulRotateAB(90, V(0,0,5e-324)) return tostring(m)", "0 0 0 0 -1 0 1 0 0 0 0 1"},
        {"local m = M() m:setRotate(60, 0,0,0) return tostring(m)", "error: test:1: Invalid parameter value."},
        {"return M():getMulRotateBA(60, 1/0,0,0)", "error: test:1: Invalid parameter value."},
        {"return M():getMulRotateAB(60, 0/0)", "error: test:1: Invalid parameter value."},
        {"return M():getOriCol(4)", "error: test:1: Index out of bound."},
        {"return M():getOriRow(0)", "error: test:1: Index out of bound."},
    });
}

TEST_F(LuaClassTest, AMatrixTimesItsInverseIsNearTheIdentity) {
    // A fixed seed keeps the cases repeatable. Adding 2 to the second axis component puts it
    // between 1 and 3, so the axis can never be zero.
    std::mt19937 random(57);
    std::uniform_real_distribution<double> angle(-180, 180), pos(-500, 500), axis(-1, 1);
    for (int i = 0; i < 50; ++i) {
        char code[512];
        std::snprintf(code, sizeof code,
                      "local m = M(%g,%g,%g) m:mulRotateBA(%g, %g,%g,%g) m:mulRotateBA(%g, 1,0,0) "
                      "local p = m * m:getInverted() return p:get()",
                      pos(random), pos(random), pos(random), angle(random), axis(random), axis(random) + 2,
                      axis(random), angle(random));
        const std::string result = (*this)(code);
        double v[12];
        // Has to be an ASSERT: with fewer than twelve numbers read, part of v would be
        // uninitialised in the comparison below.
        ASSERT_EQ(std::sscanf(result.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2],
                              &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]),
                  12)
            << result;
        const double identity[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(v[k], identity[k], 1e-9) << code;
    }
}

}  // namespace
