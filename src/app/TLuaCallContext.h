// What one call of a Lua binding function carries to the shared helper that finds the object
// the call is made on and checks the number of arguments: built on the stack at the start of
// the call.
#pragma once

struct lua_State;

class TLuaCallContext {
public:
    explicit TLuaCallContext(lua_State* state) : state_(state) {}
    virtual ~TLuaCallContext() = default;

    lua_State* state() const { return state_; }  // the call's Lua state, not owned

protected:
    // A script environment makes and closes its own state.
    void setState(lua_State* state) { state_ = state; }

private:
    lua_State* state_;
};
