// The one LDraw colour table of the program, owned by the library manager, which forwards its
// colour operations here. Lookups by code go through a hash index; the list in code order is
// sorted once when it is next asked for after insertions (so a definition file with its codes
// in any order loads in n log n). Every colour handed out stays valid for the life of the table.
//
// Threads. Lookups come from the loading workers (lines resolving their colours, colour
// definitions registering theirs) and from the GUI thread. Every lookup and registration holds
// the colour lock; so do the calculated colours of loadColorDefs, which may run while workers
// already look colours up. The host's postColorsChanged is called with the lock held (lock
// order: colour lock before the manager's result lock). openColorDefFile is called without it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/TString.h"

class TColorDefMetaLine;
class TLDrawColor;
class TLogSink;
class TStringList;

// What the table asks of the library manager that owns it.
class TLDColorTableHost {
public:
    virtual ~TLDColorTableHost() = default;
    // The configured colour definition specs in order: "auto->" and a name to be looked up in
    // the library locations, or a file path ("LDrawMaterial").
    virtual void getColorDefSpecs(TStringList& out) = 0;
    // Opens one spec and reads the file to the end; its !COLOUR lines register their colours
    // through registerMaterial meanwhile. False when the file was not found.
    virtual bool openColorDefFile(const TString& spec, TLogSink* log) = 0;
    // The "LDraw" settings "calcMissingDitheredMaterial" and "calcMissingTransMaterial".
    virtual bool calcMissingDitheredMaterial() = 0;
    virtual bool calcMissingTransMaterial() = 0;
    // A colour was made on demand (result kind 3, so that the colour bin refreshes).
    // Called with the colour lock held: it must not call back into the table.
    virtual void postColorsChanged() = 0;
};

class TLDColorTable {
public:
    // Starts with the inherited colour 16 as the current main colour. The host may be null
    // (no definition files, nothing posted); it must outlive the table.
    explicit TLDColorTable(TLDColorTableHost* host);
    ~TLDColorTable();
    TLDColorTable(const TLDColorTable&) = delete;
    TLDColorTable& operator=(const TLDColorTable&) = delete;

    // findColor under the colour lock.
    TLDrawColor* getColor(uint32_t code, bool create);
    // The lookup without the lock (the caller holds it): the colour of that code; without one,
    // null, or with create a new colour decoded from the code (a placeholder when it has no
    // meaning), inserted and announced to the host.
    TLDrawColor* findColor(uint32_t code, bool create);
    // Enters the colour of a definition line, under the colour lock: fills the colour of that
    // code when it is a placeholder or while definition files load, else keeps it with a
    // warning to log; a new code gets a new colour. registered tells whether one was added or
    // filled. Answers the colour of the code.
    TLDrawColor* registerMaterial(const TColorDefMetaLine& line, bool& registered, TLogSink* log);
    // The start-up loading: every configured definition file, then the calculated dithered
    // and transparent colours the files leave out. Messages at progress level.
    void loadColorDefs(TLogSink* log);
    // Adds the colour; a colour of a code already present goes in front of it (and is the one
    // lookups find). The current index follows the colour it designates. The caller holds the
    // colour lock.
    TLDrawColor* insertColor(std::unique_ptr<TLDrawColor> color);
    // Deletes every colour; the current index becomes -1.
    void clearColors();

    // The current main colour; null once cleared.
    TLDrawColor* getCurMainColor();
    int curColorIndex();
    int colorCount();
    // Every colour in code order (for the colour bin).
    void collectColors(std::vector<TLDrawColor*>& out);

    // The colour lock, for callers that look up several colours at once with findColor.
    std::mutex& colorLock() { return mutex_; }

private:
    // Brings colors_ into code order (newest first among equal codes). Under the lock.
    void sortColors();
    // The calculated colours of loadColorDefs; each answers how many it made or filled.
    int addCalculatedDithered();
    int addCalculatedTransparent();
    // Fills the placeholder, or (none) a new colour that is then inserted.
    template <class Fill>
    void makeCalculated(TLDrawColor* placeholder, Fill fill);
    // Under the lock, make (code, placeholder or null) for every code of first ... last that is
    // absent or only a placeholder; make answers whether it made the colour. Answers the count.
    template <class Make>
    int makeCalculatedRange(uint32_t first, uint32_t last, Make make);

    TLDColorTableHost* host_;  // not owned
    std::mutex mutex_;
    struct Slot {
        std::unique_ptr<TLDrawColor> color;
        uint64_t serial;  // insertion order
    };
    std::vector<Slot> colors_;  // ascending codes once sorted_
    bool sorted_ = true;
    uint64_t nextSerial_ = 0;
    std::unordered_map<uint32_t, TLDrawColor*> byCode_;  // the newest colour of each code
    TLDrawColor* current_ = nullptr;                     // the current main colour
    // Bookkeeping of the definition file being loaded.
    int addedCount_ = 0;
    int updatedCount_ = 0;
    bool allowRedefinition_ = false;
};
