/*
 * Keeps a list of named option sets, one of which may be the default, and reads and writes them as
 * groups of an ini file. In memory the default is an index, so operations that shift entries must
 * adjust it; in the file it is a name. Options are copied in through copyOptions(), which leaves
 * the target's kind alone.
 */
#include "ldraw/library/TCleanUpTemplates.h"

#include "foundation/TIniFile.h"
#include "foundation/TIniValueIO.h"

namespace {

const TString kDefaultKey("defFileCleanUpTemplate");
const TString kLDrawGroup("LDraw");
constexpr const char* kGroupPrefix = "fileCleanUpTemplate_";

// configIO() casts matching groups to TIniKeyGroup, so the kind has to be tested as well as the
// name.
bool isTemplateGroup(const TIniGroup* group) {
    return group->kind == iniKeyGroup && group->name.startsWith(kGroupPrefix, true);
}

}  // namespace

int TCleanUpTemplates::indexOf(const TString& name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name.equals(name, true))
            return static_cast<int>(i);
    return -1;
}

// An existing name keeps its position and only gets new options, so default_ stays valid. A new
// name goes to the end. Returns the index, or -1 for an empty name.
int TCleanUpTemplates::set(const TString& name, const TEmbedOptions& options) {
    if (name.isEmpty())
        return -1;
    const int at = indexOf(name);
    if (at >= 0) {
        copyOptions(*items_[static_cast<size_t>(at)].options, options);
        return at;
    }
    items_.push_back({name, std::make_unique<TEmbedOptions>()});
    copyOptions(*items_.back().options, options);
    return count() - 1;
}

void TCleanUpTemplates::remove(int index) {
    if (index < 0 || index >= count())
        return;
    items_.erase(items_.begin() + index);
    // Keeps default_ on the same template: with default 3, removing 1 makes it 2, removing 3 makes
    // it -1, and removing 5 changes nothing.
    if (default_ == index)
        default_ = -1;
    else if (index < default_)
        --default_;
}

bool TCleanUpTemplates::rename(int index, const TString& name) {
    if (name.isEmpty() || index < 0 || index >= count())
        return false;
    const int other = indexOf(name);
    // A match with the entry itself is allowed, so a template can be given a name that compares
    // equal to its present one.
    if (other >= 0 && other != index)
        return false;
    items_[static_cast<size_t>(index)].name = name;
    return true;
}

// Any index out of range means no default.
void TCleanUpTemplates::setDefault(int index) { default_ = index >= 0 && index < count() ? index : -1; }

void TCleanUpTemplates::clear() {
    items_.clear();
    default_ = -1;
}

void TCleanUpTemplates::copyOptions(TEmbedOptions& to, const TEmbedOptions& from) {
    // The kind belongs to the target and survives the assignment of all the other options.
    const int kind = to.kind;
    to = from;
    to.kind = kind;
}

void TCleanUpTemplates::configIO(TIniFile& file, bool read) {
    // The length of the group prefix, cut off on reading to get the template's name. A group with
    // nothing after the prefix gives an empty name, which set() ignores; of two groups with equal
    // names the later one's options win.
    const int prefixLength = TString(kGroupPrefix).length();
    TIniValueIO& ldraw = file.getKeyGroup(kLDrawGroup)->store;
    if (read) {
        clear();
        for (int i = 0; i < file.groupCount(); ++i) {
            const TIniGroup* group = file.groupAt(i);
            if (!isTemplateGroup(group))
                continue;
            TIniValueIO values = static_cast<const TIniKeyGroup*>(group)->store;
            TEmbedOptions options;
            options.configIO(values, true);
            set(group->name.mid(prefixLength), options);
        }
        TString name;
        ldraw.ioExactString(true, kDefaultKey, name, TString());
        // Resolved after all groups are read, since indexOf() needs the full list. A name that
        // matches no template leaves no default.
        default_ = name.isEmpty() ? -1 : indexOf(name);
        return;
    }
    // Old groups all go first, so that removed or renamed templates do not stay in the file.
    // Counting down keeps the remaining indices valid while groups are taken out.
    for (int i = file.groupCount(); i-- > 0;)
        if (isTemplateGroup(file.groupAt(i)))
            file.removeGroup(i);
    // Without a default an empty name is written, which reads back as -1.
    TString name = default_ >= 0 ? nameAt(default_) : TString();
    ldraw.ioExactString(false, kDefaultKey, name, TString());
    // A template whose group cannot be created is skipped and the rest are still written.
    for (const Item& item : items_)
        if (auto* group = static_cast<TIniKeyGroup*>(file.newGroup(TString(kGroupPrefix) + item.name, iniKeyGroup)))
            item.options->configIO(group->store, false);
}
