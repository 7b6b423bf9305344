// An action whose answers the test sets, and which records its runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/TAction.h"
#include "app/THotKeyGroup.h"

namespace acttest {

class FakeAction : public TAction {
public:
    FakeAction(std::string name, int id, int defaultHotKey = noHotKey) : name_(std::move(name)), id_(id), def_(defaultHotKey) {}
    ~FakeAction() override {
        if (onDestroy)
            onDestroy(*this);
    }

    bool execute(int step) override {
        steps.push_back(step);
        if (runs)
            runs->push_back(name_);
        return accepts;
    }
    int getId() const override { return id_; }
    void getName(TString& out) const override { out = TString(name_); }
    int getDefaultHotKey() const override { return def_; }
    void getCaption(TString& out) const override { out += TString(caption); }
    void getHint(TString& out, bool detailed) const override { out += TString(detailed ? "Detailed hint." : "Hint."); }
    void getCategory(TString& out) const override { out = TString(category); }
    bool isEnabled() const override { return enabled; }

    bool accepts = true;
    bool enabled = true;
    std::string caption = "Caption";
    std::string category = "Misc";
    std::vector<int> steps;
    std::vector<std::string>* runs = nullptr;  // names of the actions run, in order
    std::function<void(FakeAction&)> onDestroy;

private:
    std::string name_;
    int id_;
    int def_;
};

// Adds a new fake action to the group (which owns it when registered).
inline FakeAction& add(THotKeyGroup& group, const std::string& name, int id, int defaultHotKey = noHotKey) {
    auto* a = new FakeAction(name, id, defaultHotKey);
    group.addAction(a);
    return *a;
}

// A registered group of a fixed context.
class KindGroup : public THotKeyGroup {
public:
    KindGroup(TActionRegistry& registry, int kind) : THotKeyGroup(registry), kind_(kind) {}
    int getKind() const override { return kind_; }

private:
    int kind_;
};

}  // namespace acttest
