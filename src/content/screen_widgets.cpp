/*
 * Turns the look records of the layout into UI objects. Each helper creates a named child, gives
 * it a rectangle that is either stretched or placed at a fixed size, adds the widget and copies
 * the look's values into it. The widget, or the bare object for a panel, is returned so that the
 * caller can keep a reference or add more to it.
 */
#include "content/screen_widgets.h"

#include "host/ui.h"

namespace shardkeep::content {

namespace {

void Place(host::RectLayout& layout, const WidgetPlace& place) {
  layout.SetFixed(place.anchor, place.size);
  layout.SetAnchorOffset(place.position);
}

}  // namespace

host::SceneObject& AddPanel(host::SceneObject& parent, const std::string& name) {
  host::SceneObject& panel = parent.CreateChild(name);
  panel.Add<host::RectLayout>().SetStretch();
  return panel;
}

host::Image& AddShade(host::SceneObject& parent, const std::string& name,
                      const host::Color& color) {
  // catchesPointer is left as it comes, where AddImage clears it; that difference is what lets a
  // shade hold back presses.
  host::Image& shade = AddPanel(parent, name).Add<host::Image>();
  shade.color = color;
  return shade;
}

host::Image& AddImage(host::SceneObject& parent, const std::string& name, const ImageLook& look) {
  host::SceneObject& object = parent.CreateChild(name);
  Place(object.Add<host::RectLayout>(), look.place);
  host::Image& image = object.Add<host::Image>();
  image.sprite = look.sprite;
  image.color = look.color;
  image.catchesPointer = false;
  return image;
}

host::Text& AddText(host::SceneObject& parent, const std::string& name, const TextLook& look) {
  host::SceneObject& object = parent.CreateChild(name);
  Place(object.Add<host::RectLayout>(), look.place);
  host::Text& text = object.Add<host::Text>(look.text);
  text.fontSize = look.fontSize;
  text.color = look.color;
  text.align = look.align;
  return text;
}

host::Button& AddButton(host::SceneObject& parent, const std::string& name,
                        const ButtonLook& look, const HomeLayout& layout) {
  host::SceneObject& object = parent.CreateChild(name);
  Place(object.Add<host::RectLayout>(), look.place);
  object.Add<host::Image>().color = look.color;
  host::Button& button = object.Add<host::Button>();
  // The label is a child of the face, so it draws over it, and it is stretched to cover the whole
  // button. Its size and colour come from the shared layout rather than from this button's look,
  // which keeps captions alike across screens.
  host::Text& label = object.CreateChild("Label").Add<host::Text>(look.label);
  label.Layout()->SetStretch();
  label.fontSize = layout.labelSize;
  label.color = layout.textColor;
  return button;
}

}  // namespace shardkeep::content
