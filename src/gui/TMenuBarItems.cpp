/*
 * Supplies the items of the menu bar: picture buttons that run an action and titles that open a
 * menu. Each item first takes its place in layout(), which advances a running extent, and is later
 * drawn at that place plus a shift. Buttons get their textures from a shared TMenuBarPictures and
 * keep only raw pointers, so the pictures must outlive them. Titles reach the bar through
 * TMenuTitleHost.
 */
#include "gui/TMenuBarItems.h"

#include "app/TAction.h"
#include "gui/TGuiDrawHelpers.h"
#include "gui/TGuiLabelPanel.h"
#include "gui/TGuiTemplateManager.h"
#include "gui/TMenuGroups.h"
#include "render/TGuiMouseEvent.h"
#include "render/font/TFontTexture.h"
#include "render/texture/TResourceManager.h"
#include "render/texture/TTexture.h"

// ---------------------------------------------------------------- pictures

TMenuBarPictures::TMenuBarPictures() = default;
// Defined here because destroying the owned textures needs the complete TTexture.
TMenuBarPictures::~TMenuBarPictures() = default;

TTexture* TMenuBarPictures::load(const TString& path) {
    if (path.isEmpty())
        return nullptr;
    // With a loader set, own_ is bypassed: the loader's textures are neither stored nor freed
    // here.
    if (loader_)
        return loader_(path);
    auto found = own_.find(path.toUtf8());
    if (found != own_.end())
        return found->second.get();
    TResourceManager* resources = resourceManager();
    const TImageData* image = resources ? resources->loadImage(path, true) : nullptr;
    // A failure is not remembered, so a later call for the same path tries again.
    if (!image)
        return nullptr;
    auto texture = std::make_unique<TTexture>(image, false, false);
    TTexture* result = texture.get();
    own_[path.toUtf8()] = std::move(texture);
    return result;
}

TTexture* TMenuBarPictures::actionPicture(const TString& idText) {
    TGuiTemplateManager* templates = guiTemplateManager();
    return templates ? load(templates->menuBarImagePath(idText)) : nullptr;
}

TTexture* TMenuBarPictures::missingPicture() {
    if (missingTried_)
        return missing_;
    // Set before the search, so both the search and the fallback run once until clear().
    missingTried_ = true;
    missing_ = actionPicture(TString("Missing"));
    if (!missing_) {
        cross_.create(missingSize, missingSize, true);
        cross_.fillPattern(TImageData::fillCross);
        crossTexture_ = std::make_unique<TTexture>(&cross_, false, false);
        missing_ = crossTexture_.get();
    }
    return missing_;
}

// missing_ may point into own_ or at crossTexture_, so it is reset with them. Buttons do not ask
// for a picture twice, so those holding textures made here must be replaced before they are drawn
// again.
void TMenuBarPictures::clear() {
    own_.clear();
    crossTexture_.reset();
    missing_ = nullptr;
    missingTried_ = false;
}

// ---------------------------------------------------------------- buttons

bool TMenuBarButton::isEnabled() const { return action_ && action_->isEnabled(); }

bool TMenuBarButton::click(TGuiMouseEvent& e) {
    (void)e;
    if (!isEnabled())
        return false;
    action_->execute(1);
    return true;
}

void TMenuBarButton::layout(int& extent) {
    // Fetched on the first layout only. From then on texture_ is the action's picture or the
    // missing one; without pictures_ it stays null and draw() does nothing.
    if (!pictureTried_ && pictures_) {
        pictureTried_ = true;
        if (action_) {
            TString id;
            action_->getName(id);
            texture_ = pictures_->actionPicture(id);
        }
        if (!texture_)
            texture_ = pictures_->missingPicture();
    }
    x = extent;
    y = 4;
    width = 24;
    height = texture_ ? texture_->imageWidth() : 24;
    // Buttons starting at extent 48 lie at x 48 and 72; the gap from spacing() is not added here.
    extent += 24;
}

void TMenuBarButton::draw(TDrawList& list, int shift) {
    if (!texture_)
        return;
    // Drawn at the picture's own size, not stretched to the 24 pixel box; uMax and vMax limit the
    // quad to the image's part of the texture.
    list.addTexturedQuad(TRect(shift + x, y, texture_->imageWidth(), texture_->imageHeight()), 0.0f, 0.0f,
                         texture_->uMax(), texture_->vMax(), TDrawTexture{nullptr, texture_});
}

void TMenuBarButton::getHint(TString& hint) const {
    if (action_)
        action_->getHintWithHotKey(hint, true, false);
    else
        hint = TString("The command \"") + missingName_ + TString("\" is not available.");
}

// ---------------------------------------------------------------- titles

TMenuBarTitle::TMenuBarTitle(int group, TGuiMenuBase* menu, TMenuTitleHost* host, TFontTexture* font,
                             const TGuiTextMetrics* metrics)
    : group_(group), menu_(menu), host_(host), font_(font), metrics_(metrics) {
    // Set at once, so captionText() is usable before the first layout.
    setupCaption();
}

void TMenuBarTitle::setupCaption() {
    caption_.updateText(menuGroupShortCaption(group_), font_);
}

void TMenuBarTitle::layout(int& extent) {
    setupCaption();
    int lineHeight = 0;
    // Given metrics win over the font. With neither, the title has no width or height.
    if (metrics_) {
        width = metrics_->textWidth(caption_.text());
        lineHeight = metrics_->lineHeight();
    } else if (font_) {
        caption_.getSize();
        width = caption_.width() > 0 ? caption_.width() : 0;
        lineHeight = font_->lineHeight();
    } else {
        width = 0;
    }
    height = lineHeight;
    x = extent;
    // Puts the bottom edge at 28 whatever the font: a line height of 16 gives y 12.
    y = 28 - height;
    extent += width;
}

void TMenuBarTitle::draw(TDrawList& list, int shift) {
    if (!font_ || caption_.text().isEmpty())
        return;
    list.addText(*font_, caption_.currentGlyphs(), float(shift + x), float(y + font_->baseline()),
                 guiDrawColor("menuBar_itemTextFG"));
}

bool TMenuBarTitle::click(TGuiMouseEvent& e) {
    (void)e;
    if (host_ && strip && menu_)
        host_->openTitleMenu(menu_, strip->originX() + x - strip->scrollOffset());
    // The click counts as handled even when no menu was opened.
    return true;
}

void TMenuBarTitle::getHint(TString& hint) const {
    hint = TString(menuGroupInfo(group_).hint);
    if (const TAction* open = host_ ? host_->groupOpenAction(group_) : nullptr)
        open->appendHotKeyText(hint, true);
}
