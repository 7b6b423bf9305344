// The named option sets of the file clean-up, kept by the library manager and stored in
// "main.cfg" as one key group "fileCleanUpTemplate_" + name each, with the name of the default
// template under "defFileCleanUpTemplate" in the "LDraw" group. Each template owns one options
// record; the record's context field (kind) is no part of a template.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TString.h"
#include "ldraw/model/TEmbedOptions.h"

class TIniFile;

class TCleanUpTemplates {
public:
    int count() const { return static_cast<int>(items_.size()); }
    const TString& nameAt(int index) const { return items_[static_cast<size_t>(index)].name; }
    const TEmbedOptions& optionsAt(int index) const { return *items_[static_cast<size_t>(index)].options; }
    // The index of the template with that name ignoring ASCII case, -1 when none.
    int indexOf(const TString& name) const;

    // Stores a copy of the options under the name: an existing template (ignoring case) takes
    // every value over and keeps its name; otherwise the template is appended. Answers its
    // index; -1 for an empty name.
    int set(const TString& name, const TEmbedOptions& options);
    // Deletes the template; the default keeps designating the same template (-1 when it was
    // the deleted one). Nothing for an index outside the list.
    void remove(int index);
    // False for an empty name, an index outside the list or a name another template has.
    bool rename(int index, const TString& name);
    // An index outside the list gives no default (-1).
    void setDefault(int index);
    int defaultIndex() const { return default_; }
    void clear();
    // Every option of from into to; to keeps its context (kind).
    static void copyOptions(TEmbedOptions& to, const TEmbedOptions& from);

    // Reads every template group of the file and the default's name, or writes them (the
    // template groups the file held before are replaced).
    void configIO(TIniFile& file, bool read);

private:
    struct Item {
        TString name;
        std::unique_ptr<TEmbedOptions> options;
    };
    std::vector<Item> items_;
    int default_ = -1;
};
