// The items of the menu bar's two strips: a picture button per action on the bar, a title per
// menu on the bar. GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/image/TImageData.h"
#include "gui/TGuiItemStrip.h"
#include "render/font/TGLText.h"

class TAction;
class TFontTexture;
class TGuiMenuBase;
class TGuiTextMetrics;
class TTexture;

// The pictures of the buttons: "menuBar\<id text>.png" of the GUI template, keyed out by the
// colour of the first pixel. A missing picture shows the template's "Missing" picture, and
// when that is missing too a 24 x 24 cross.
class TMenuBarPictures {
public:
    static constexpr int missingSize = 24;
    // The texture of a picture file, null when it cannot be had; the default reads it through
    // the resource manager and keeps its own texture.
    using Loader = std::function<TTexture*(const TString& path)>;

    TMenuBarPictures();
    ~TMenuBarPictures();
    TMenuBarPictures(const TMenuBarPictures&) = delete;
    TMenuBarPictures& operator=(const TMenuBarPictures&) = delete;

    void setLoader(Loader loader) { loader_ = std::move(loader); }
    // The action's picture; null when it has none.
    TTexture* actionPicture(const TString& idText);
    // Fetched once.
    TTexture* missingPicture();
    // Textures made here are dropped (the GUI template changed).
    void clear();

private:
    TTexture* load(const TString& path);

    Loader loader_;
    std::map<std::string, std::unique_ptr<TTexture>> own_;
    TImageData cross_;
    std::unique_ptr<TTexture> crossTexture_;
    TTexture* missing_ = nullptr;
    bool missingTried_ = false;
};

// A button of the button strip: the action's picture, 24 pixels wide; a click runs the action
// while it is enabled. A button whose action does not exist keeps its id text, shows the
// missing picture and stays disabled.
class TMenuBarButton : public TGuiStripItem {
public:
    // pictures: not owned, may be null (no picture: an empty 24 x 24 box).
    TMenuBarButton(TAction* action, TMenuBarPictures* pictures) : action_(action), pictures_(pictures) {}
    TMenuBarButton(const TString& missingName, TMenuBarPictures* pictures) : action_(nullptr), missingName_(missingName), pictures_(pictures) {}

    bool isEnabled() const override;
    // Runs the action when it is enabled; handled then.
    bool click(TGuiMouseEvent& e) override;
    int spacing() const override { return 3; }
    // x = extent, y 4, width 24, height the picture's width; the extent advances by 24.
    void layout(int& extent) override;
    void draw(TDrawList& list, int shift) override;
    // The action's hint with its hot key.
    void getHint(TString& hint) const override;

    TAction* action() const { return action_; }
    TTexture* texture() const { return texture_; }

private:
    TAction* action_;
    TString missingName_;
    TMenuBarPictures* pictures_;
    TTexture* texture_ = nullptr;
    bool pictureTried_ = false;
};

// What a menu title asks of the menu bar.
class TMenuTitleHost {
public:
    virtual ~TMenuTitleHost() = default;
    // Opens the menu with its window's left edge at x (the bar window's pixels) right below the
    // bar; true when it opened.
    virtual bool openTitleMenu(TGuiMenuBase* menu, int x) = 0;
    // The open action of a menu group, null when there is none.
    virtual const TAction* groupOpenAction(int group) const = 0;
};

// A menu title of the menu strip: the group's short caption (its caption when it has none) in
// the "menuBar_item" font; a click opens the group's menu below it.
class TMenuBarTitle : public TGuiStripItem {
public:
    // menu: the submenu entry of the group in the main menu (not owned). font and metrics may be
    // null (metrics: tests give fixed figures).
    TMenuBarTitle(int group, TGuiMenuBase* menu, TMenuTitleHost* host, TFontTexture* font,
                  const TGuiTextMetrics* metrics = nullptr);

    int spacing() const override { return 6; }
    // width = caption width, height = the font's line height, y = 28 - height.
    void layout(int& extent) override;
    // The caption in "menuBar_itemTextFG".
    void draw(TDrawList& list, int shift) override;
    // Opens the menu at x = strip left + item x - scroll offset, right below the bar; handled.
    bool click(TGuiMouseEvent& e) override;
    // The group's hint, with a space and the hot key of the group's open action when it has one.
    void getHint(TString& hint) const override;

    int group() const { return group_; }
    TGuiMenuBase* menu() const { return menu_; }
    const TString& captionText() const { return caption_.text(); }

private:
    void setupCaption();

    int group_;
    TGuiMenuBase* menu_;
    TMenuTitleHost* host_;
    TFontTexture* font_;
    const TGuiTextMetrics* metrics_;
    TGLText caption_;
};
