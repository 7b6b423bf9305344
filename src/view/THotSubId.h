// A hot object's sub-id (a handle id for the manipulator handles) and whether it changed since
// the view last asked.
#pragma once

class THotSubId {
public:
    explicit THotSubId(int id = 0) : id_(id) {}
    int id() const { return id_; }
    // Another id of the same target.
    void set(int id) { id_ = id; }
    // A new target: reported as a change even with the same id.
    void retarget(int id) {
        id_ = id;
        last_ = 0;
        changed_ = true;
    }
    // True once per change: after a retarget, or when the id moved since the last call.
    bool takeChange() {
        if (!changed_ && id_ == last_)
            return false;
        changed_ = false;
        last_ = id_;
        return true;
    }

private:
    int id_;
    int last_ = 0;
    bool changed_ = true;
};
