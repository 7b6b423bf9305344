// Editing a loaded model: one session on its main subfile, with the cases of zarvo_edit_bench
// (the benchmark cases run the same code).
#pragma once

#include <memory>
#include <string>

class TEditManagerSession;
class TLDFile;
class TLDLineBase;
class TLDrawManager;
class TNotifyHub;

class EditBench {
public:
    EditBench();
    ~EditBench();
    // Loads the model with every file it references; false with error set when it cannot.
    bool load(const std::string& library, const std::string& model, std::string& error);

    // Every reference line of the model's own subfiles, selected.
    void selectAll();
    // One committed move of the selection.
    void moveAll();
    bool undo();
    bool redo();
    // Selects one part and turns it one rotation step.
    void rotateOne();
    // The rotation dialog's Accept: roll 90 about the selection centre as the main item's new
    // matrix, the others following (setMainItemMatrix).
    bool rotateDialogAccept();
    // The reference dialog's Accept: the main item's name and colour kept, its placement moved,
    // the others following.
    void refPropsAccept();
    int selectedLines() const;
    size_t historyBytes() const;
    TEditManagerSession* session() const;
    TLDFile* file() const;
    // Another model through the same library; null when it cannot be opened.
    TLDFile* openMore(const std::string& model);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
