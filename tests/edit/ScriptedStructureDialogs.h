// A dialog gateway for the restructuring commands that answers from a script: the options
// dialogs fill in the records given, the questions answer in turn, messages are recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/TEnvironmentManager.h"
#include "edit/TEditMirror.h"
#include "edit/TEditSubmodels.h"
#include "ldraw/model/TEmbedOptions.h"

namespace zarvo_test {

// Stands in for both dialog interfaces at once, and installs itself and its own environment
// manager for as long as it lives. A test fills the answer fields, runs a command, then reads what
// was recorded. The mirror, move and cleanup answers are reused on each run, while detach, answers
// and inputs are queues taken from the front, and an empty queue acts as a cancelled dialog.
struct ScriptedStructureDialogs : TStructureDialogs, TStdDialogs {
    ScriptedStructureDialogs() {
        setEnvironmentManager(&env);
        TEnvDialogLinks links;
        links.standard = this;
        links.hasMainWindow = true;
        env.setDialogLinks(links);
        setStructureDialogs(this);
    }
    ~ScriptedStructureDialogs() override {
        // The body runs before env is destroyed, so the pointers are withdrawn first. They are set
        // to null, not to an earlier manager or gateway.
        setStructureDialogs(nullptr);
        setEnvironmentManager(nullptr);
    }

    bool runMirrorOptionsDlg(TMirrorOptions& options) override {
        ++mirrorDialogs;
        // A cancelled run leaves the caller's options untouched.
        if (mirrorOk)
            options = mirror;
        return mirrorOk;
    }
    bool runMoveToSubModelDlg(TMoveSel2NewSfOptions& options) override {
        if (moveOk)
            options = move;
        return moveOk;
    }
    bool runDetachSubfilesDlg(TDetachOptions& options) override {
        // Recorded before the queue is checked, so cancelled runs count too: with one scripted
        // answer and two runs, this holds two entries.
        detachOffered.push_back(options);
        if (detach.empty())
            return false;
        options = detach.front();
        detach.pop_front();
        return true;
    }

    bool runFileCleanupDlg(TEmbedOptions& options, TLDFile* file) override {
        cleanupOffered.push_back(options);
        cleanupFile = file;
        // Edits the offered options in place, so fields the test leaves alone keep the command's
        // values.
        if (cleanupOk)
            cleanupEdit(options);
        return cleanupOk;
    }

    TQuestionAnswer runQuestionBox(const TString&, const TString& message, int) override {
        questions.push_back(message.toUtf8());
        if (answers.empty())
            return qaCancel;
        const TQuestionAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void runMessageBox(const TString& message, const TString&) override { messages.push_back(message.toUtf8()); }
    bool runOpenFileDlg(const TString&, const TString&, const TString&, TString&) override { return false; }
    bool runSaveFileDlg(const TString&, const TString&, TString&, TFileNameCheck&) override { return false; }
    bool runTextInputDlg(const TString&, const TString& message, TString& value) override {
        // Shares the list with the question box, so prompts of both kinds stay in the order asked.
        questions.push_back(message.toUtf8());
        offered.push_back(value.toUtf8());
        if (inputs.empty())
            return false;
        value = TString(inputs.front().c_str(), true);
        inputs.pop_front();
        return true;
    }
    bool runFolderDlg(const TString&, const TString&, TString&) override { return false; }

    TEnvironmentManager env;
    TMirrorOptions mirror;
    bool mirrorOk = true;
    int mirrorDialogs = 0;
    TMoveSel2NewSfOptions move;
    bool moveOk = true;
    std::deque<TDetachOptions> detach;
    std::vector<TDetachOptions> detachOffered;  // what each run of the dialog started with
    std::vector<TEmbedOptions> cleanupOffered;
    TLDFile* cleanupFile = nullptr;
    bool cleanupOk = true;
    // Does nothing by default, because calling an empty std::function would throw.
    std::function<void(TEmbedOptions&)> cleanupEdit = [](TEmbedOptions&) {};
    std::deque<TQuestionAnswer> answers;
    std::deque<std::string> inputs;
    std::vector<std::string> questions, messages, offered;
};

}  // namespace zarvo_test
