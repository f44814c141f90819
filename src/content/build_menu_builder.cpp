/*
 * Reads the build menu's look from JSON and builds its widget tree from that. LoadBuildMenu loads
 * the layout first, because the layout names the animator asset to load next. BuildBuildMenu then
 * creates the buttons, the arrow and the tower panel, and stores references to them in the
 * MenuBuild behaviour. Tower rows are not built along with the menu: it is given a template around
 * BuildEntry, which shares the same layout and places each row by its position among its siblings.
 */
#include "content/build_menu_builder.h"
#include "content/field_checks.h"

#include <utility>

#include "host/animation.h"
#include "host/assets.h"
#include "host/ui.h"
#include "host/world.h"
#include "menus/arrow_tuto.h"
#include "towers/b_tower.h"
#include "towers/menu_build.h"

namespace shardkeep::content {

namespace {

host::Vec2 PositiveSize(const host::FieldReader& in, std::string_view name) {
  const host::Vec2 size = in.Get<host::Vec2>(name);
  // Negating the whole test also refuses NaN, which a plain `<= 0` would let through. One bad side
  // is enough: 100 by 0 fails.
  if (!(size.x > 0 && size.y > 0)) in.Fail(name, "must be above 0 both ways");
  return size;
}

void Place(host::RectLayout& layout, const WidgetPlace& place) {
  layout.SetFixed(place.anchor, place.size);
  layout.SetAnchorOffset(place.position);
}

host::Text& Label(host::SceneObject& parent, const std::string& text, float fontSize,
                  const host::Color& color) {
  // BuildEntry looks this child up by the name "Label" to reach the price text, so the two names
  // must change together.
  auto& label = parent.CreateChild("Label").Add<host::Text>(text);
  label.Layout()->SetStretch();
  label.fontSize = fontSize;
  label.color = color;
  return label;
}

// A face image and a button on one object, with a label over them.
host::Button& MakeButton(host::SceneObject& parent, const char* name, const ButtonLook& look,
                         const BuildMenuLayout& layout) {
  host::SceneObject& object = parent.CreateChild(name);
  Place(object.Add<host::RectLayout>(), look.place);
  object.Add<host::Image>().color = look.color;
  auto& button = object.Add<host::Button>();
  Label(object, look.label, layout.fontSize, layout.textColor);
  return button;
}

host::Image& FixedImage(host::SceneObject& parent, const char* name, host::Vec2 anchor,
                        host::Vec2 position, host::Vec2 size) {
  host::SceneObject& object = parent.CreateChild(name);
  Place(object.Add<host::RectLayout>(), WidgetPlace{anchor, position, size});
  auto& image = object.Add<host::Image>();
  // Glow, icon and arrow are decoration: a press on them has to go to whatever lies beneath.
  image.catchesPointer = false;
  return image;
}

// Builds one tower row: glow and icon at the left, the name stretching through the middle, info
// and buy buttons at the right. The name text and the icon's sprite are left unset here; the row
// only gets its shape and the references BTower needs.
host::SceneObject& BuildEntry(const BuildMenuLayout& layout, host::World& world,
                              host::Transform* parent) {
  host::SceneObject& root = world.CreateObject("BTower", parent);
  // Below the entries already there: this copy is the last child of its parent.
  const int index = root.GetTransform().SiblingIndex();
  // With a height of 100 and a spacing of 10, the third row (index 2) has top 220 and spans 220 to
  // 320 below the parent's top edge. The index counts all siblings, so a child that is not a row
  // would push the later rows down.
  const float top = index * (layout.entryHeight + layout.entrySpacing);
  auto& rect = root.Add<host::RectLayout>();
  // Both anchors lie on the parent's top edge, so the row takes the full width and its vertical
  // offsets run downwards as negative numbers.
  rect.anchorMin = {0, 1};
  rect.anchorMax = {1, 1};
  rect.offsetMin = {0, -top - layout.entryHeight};
  rect.offsetMax = {0, -top};
  root.Add<host::Image>().color = layout.entryBackground;
  BTower& entry = root.Add<BTower>();

  // The centre shared by glow and icon. With a glow of 80 and a padding of 10 it is 45: the glow
  // covers 5 to 85 and the name starts at 90.
  const float iconX = layout.glowSize / 2 + layout.padding / 2;
  host::Image& glow = FixedImage(root, "Glow", {0, 0.5f}, {iconX, 0},
                                 {layout.glowSize, layout.glowSize});
  glow.sprite = "glow";
  host::Image& icon = FixedImage(root, "Icon", {0, 0.5f}, {iconX, 0},
                                 {layout.iconSize, layout.iconSize});

  host::SceneObject& nameObject = root.CreateChild("Name");
  auto& name = nameObject.Add<host::Text>();
  auto& nameRect = *name.Layout();
  // The right margin keeps the name clear of both buttons. With buy 100 wide, info 40 and padding
  // 10 it is 160, while the info button's left edge is 150 from the right.
  nameRect.SetStretch({layout.glowSize + layout.padding, 0},
                      {layout.buySize.x + layout.info.place.size.x + 2 * layout.padding, 0});
  name.fontSize = layout.nameSize;
  name.color = layout.textColor;
  name.align = host::TextAlign::Left;

  // A copy, since the layout is shared and const. Its anchor and position are worked out here from
  // the right edge: in the same example the centre is at -130, leaving 5 between info and buy.
  ButtonLook info = layout.info;
  info.place.anchor = {1, 0.5f};
  info.place.position = {-(layout.buySize.x + layout.padding + info.place.size.x / 2), 0};
  host::Button& infoButton = MakeButton(root, "Info", info, layout);

  // Label and colour stay at ButtonLook's defaults; only the place comes from the layout.
  ButtonLook buy;
  buy.place = WidgetPlace{{1, 0.5f}, {-(layout.buySize.x / 2 + layout.padding / 2), 0},
                          layout.buySize};
  host::Button& buyButton = MakeButton(root, "Buy", buy, layout);
  host::Text& price =
      *buyButton.Owner().GetTransform().FindChild("Label")->Owner().Get<host::Text>();
  // Replaces the general button font size that MakeButton has just set.
  price.fontSize = layout.priceSize;

  entry.bBuy = host::Ref<host::Button>(buyButton);
  entry.bInfo = host::Ref<host::Button>(infoButton);
  entry.iIcon = host::Ref<host::Image>(icon);
  entry.iGlow = host::Ref<host::Image>(glow);
  // The buy button's own face, which MakeButton put on the same object as the button.
  entry.iBuy = host::Ref<host::Image>(buyButton.Get<host::Image>());
  entry.tPrice = host::Ref<host::Text>(price);
  entry.tName = host::Ref<host::Text>(name);
  return root;
}

}  // namespace

WidgetPlace WidgetPlace::FromJson(const host::FieldReader& in) {
  WidgetPlace place;
  place.anchor = in.Get<host::Vec2>("anchor", place.anchor);
  place.position = in.Get<host::Vec2>("position", place.position);
  // Anchor and position fall back to the struct's defaults; the size has no fallback.
  place.size = PositiveSize(in, "size");
  return place;
}

ButtonLook ButtonLook::FromJson(const host::FieldReader& in) {
  ButtonLook look;
  // The place's fields sit in the same JSON object as the label and colour, not in a nested one.
  look.place = WidgetPlace::FromJson(in);
  look.label = in.Get("label", "");
  look.color = in.Get<host::Color>("color");
  return look;
}

BuildMenuLayout BuildMenuLayout::FromJson(const host::FieldReader& in) {
  BuildMenuLayout l;
  l.animator = in.Get<std::string>("animator");
  l.textColor = in.Get<host::Color>("textColor");
  l.fontSize = Positive(in, "fontSize", l.fontSize);

  const host::FieldReader buttons = in.Object("buttons");
  l.tower = ButtonLook::FromJson(buttons.Object("tower"));
  l.start = ButtonLook::FromJson(buttons.Object("start"));
  l.place = ButtonLook::FromJson(buttons.Object("place"));
  l.cancel = ButtonLook::FromJson(buttons.Object("cancel"));

  const host::FieldReader arrow = in.Object("arrow");
  l.arrow = WidgetPlace::FromJson(arrow);
  l.arrowSprite = arrow.Get("sprite", "");
  l.arrowColor = arrow.Get<host::Color>("color");

  const host::FieldReader list = in.Object("list");
  l.list = WidgetPlace::FromJson(list);
  l.listColor = list.Get<host::Color>("color");
  l.title = list.Get("title", "");
  l.titleSize = Positive(list, "titleSize", l.titleSize);
  l.titleHeight = Positive(list, "titleHeight", l.titleHeight);
  l.back = ButtonLook::FromJson(list.Object("back"));
  l.padding = list.Get<float>("padding", l.padding);
  // Zero is allowed, unlike for the sizes: neighbours then simply touch.
  if (l.padding < 0) list.Fail("padding", "must not be negative");

  const host::FieldReader entry = in.Object("entry");
  l.entryHeight = Positive(entry, "height", l.entryHeight);
  l.entrySpacing = entry.Get<float>("spacing", l.entrySpacing);
  if (l.entrySpacing < 0) entry.Fail("spacing", "must not be negative");
  l.entryBackground = entry.Get<host::Color>("background");
  l.iconSize = Positive(entry, "iconSize", l.iconSize);
  l.glowSize = Positive(entry, "glowSize", l.glowSize);
  l.nameSize = Positive(entry, "nameSize", l.nameSize);
  // Anchor and position are not read for either row button, because BuildEntry computes them from
  // the sizes and the padding.
  const host::FieldReader info = entry.Object("info");
  l.info.place.size = PositiveSize(info, "size");
  l.info.label = info.Get("label", "");
  l.info.color = info.Get<host::Color>("color");
  const host::FieldReader buy = entry.Object("buy");
  l.buySize = PositiveSize(buy, "size");
  l.priceSize = Positive(buy, "priceSize", l.priceSize);
  return l;
}

BuildMenuContent LoadBuildMenu(host::Assets& assets, std::string_view path) {
  BuildMenuContent content;
  content.layout = assets.Load<BuildMenuLayout>(path);
  if (!assets.Exists(content.layout->animator)) {
    // The typed layout no longer knows its source, so the JSON is loaded again to report the error
    // against the file and its "animator" field.
    const auto document = assets.LoadJson(path);
    host::FieldReader(*document, assets.DisplayName(path))
        .Fail("animator", "no asset \"" + content.layout->animator + "\"");
  }
  content.animator = assets.Load<host::AnimatorController>(content.layout->animator);
  return content;
}

// The template takes a share in the layout, so rows can still be built after the caller has let go
// of its own pointer.
host::TemplateRef TowerButtonTemplate(std::shared_ptr<const BuildMenuLayout> layout) {
  return host::TemplateFrom("BTower", std::move(layout), &BuildEntry);
}

MenuBuild& BuildBuildMenu(host::World& world, host::Transform* parent,
                          const BuildMenuContent& content) {
  const BuildMenuLayout& layout = *content.layout;
  // Lives until the function returns, so the whole tree and the references into it are set up
  // within one batch.
  host::World::Batch batch(world);
  host::SceneObject& root = world.CreateObject("BuildMenu", parent);
  root.Add<host::RectLayout>().SetStretch();
  root.Add<host::Animator>(content.animator);
  MenuBuild& menu = root.Add<MenuBuild>();

  menu.bTower = host::Ref<host::Button>(MakeButton(root, "Tower", layout.tower, layout));
  menu.bStart = host::Ref<host::Button>(MakeButton(root, "Start", layout.start, layout));
  menu.bPlace = host::Ref<host::Button>(MakeButton(root, "Place", layout.place, layout));
  menu.bCancel = host::Ref<host::Button>(MakeButton(root, "Cancel", layout.cancel, layout));

  host::Image& arrow = FixedImage(root, "Arrow", layout.arrow.anchor, layout.arrow.position,
                                  layout.arrow.size);
  arrow.sprite = layout.arrowSprite;
  arrow.color = layout.arrowColor;
  arrow.Owner().Add<ArrowTuto>();

  host::SceneObject& panel = root.CreateChild("Towers");
  Place(panel.Add<host::RectLayout>(), layout.list);
  panel.Add<host::Image>().color = layout.listColor;  // shields what lies below from presses
  host::Text& title = Label(panel, layout.title, layout.titleSize, layout.textColor);
  title.Owner().SetName("Title");
  // Label stretched the title over the whole panel. Raising the lower anchor to the top edge and
  // dropping the lower offset by the title height leaves a strip: 60 tall for a height of 60.
  title.Layout()->anchorMin = {0, 1};
  title.Layout()->offsetMin = {0, -layout.titleHeight};
  menu.bBack = host::Ref<host::Button>(MakeButton(panel, "Back", layout.back, layout));
  host::SceneObject& list = panel.CreateChild("Content");
  // The top margin is the title's height, so rows start right below it; the other three sides get
  // the padding. The object is left without children, which lets row indexes start at 0.
  list.Add<host::RectLayout>().SetStretch({layout.padding, layout.padding},
                                          {layout.padding, layout.titleHeight});
  // `towers` is the whole panel with its title and back button, `content` just the area inside it
  // for the rows.
  menu.towers = host::Ref<host::SceneObject>(panel);
  menu.content = host::Ref<host::Transform>(list.GetTransform());
  menu.pBTower = TowerButtonTemplate(content.layout);
  return menu;
}

}  // namespace shardkeep::content
