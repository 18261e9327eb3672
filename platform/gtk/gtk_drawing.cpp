// Painting: each window keeps the picture it shows in a back buffer. WM_PAINT
// draws the invalid parts into it, worker threads' direct drawing lands in it,
// a layered window's surface replaces it; the child layer shows it on every
// draw, under the child controls.
#include <pango/pangocairo.h>


#include "platform/gtk/gtk_canvas.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/posix/png_decode.h"
#include "platform/text.h"

namespace lv::gtk {
namespace {

// Bigger than any window: "the whole window", whatever its size.
constexpr cairo_rectangle_int_t kWholeWindow{0, 0, 1 << 15, 1 << 15};

}  // namespace

void GtkPlatform::InvalidateAll(NativeWindow& w) {
  if (!w.invalid) w.invalid = cairo_region_create();
  cairo_region_union_rectangle(w.invalid, &kWholeWindow);
}

void GtkPlatform::ReleaseBackBuffer(NativeWindow& w) {
  if (w.back) cairo_surface_destroy(w.back);
  w.back = nullptr;
  w.layered.reset();  // after the cairo surface that shows its pixels
}

void GtkPlatform::EnsureBackBuffer(NativeWindow& w) {
  const int width = gtk_widget_get_allocated_width(w.layer);
  const int height = gtk_widget_get_allocated_height(w.layer);
  if (w.back && !w.layered && cairo_image_surface_get_width(w.back) == width &&
      cairo_image_surface_get_height(w.back) == height) {
    return;
  }
  ReleaseBackBuffer(w);
  w.back = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  InvalidateAll(w);  // a resized window is painted again, all of it
}

gboolean GtkPlatform::OnDraw(GtkWidget* layer, cairo_t* cr, gpointer data) {
  if (gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(layer)))) {
    Instance().PaintLayer(GPOINTER_TO_UINT(data), cr);
  }
  return FALSE;  // the layout draws the child controls on top
}

void GtkPlatform::PaintLayer(Handle h, cairo_t* cr) {
  NativeWindow* w = FindTopLevel(h);
  if (!w) return;
  if (w->ex_style & ws::EX_LAYERED) {
    // The surface is the whole picture, alpha included; nothing is painted under it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (w->back) {
      cairo_set_source_surface(cr, w->back, 0, 0);
    } else {
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    return;
  }
  EnsureBackBuffer(*w);
  if (!cairo_region_is_empty(w->invalid)) {
    cairo_t* target = cairo_create(w->back);
    gdk_cairo_region(target, w->invalid);
    cairo_clip(target);
    cairo_region_destroy(w->invalid);
    w->invalid = cairo_region_create();  // what WM_PAINT invalidates again is for the next draw
    w->painting = target;
    table().Send(h, wm::PAINT, 0, 0);
    cairo_destroy(target);
    if (!(w = FindTopLevel(h))) return;
    w->painting = nullptr;
  }
  cairo_set_source_surface(cr, w->back, 0, 0);
  cairo_paint(cr);
}

void GtkPlatform::InvalidateRect(Handle h, const Rect* rect, bool) {
  NativeWindow* w = Find(h);
  if (!w || !w->widget) return;
  if (!w->IsTopLevel()) {
    gtk_widget_queue_draw(w->widget);
    return;
  }
  if (!rect) {
    InvalidateAll(*w);
    gtk_widget_queue_draw(w->layer);
    return;
  }
  if (rect->IsEmpty()) return;
  const cairo_rectangle_int_t r{rect->left, rect->top, rect->Width(), rect->Height()};
  if (!w->invalid) w->invalid = cairo_region_create();
  cairo_region_union_rectangle(w->invalid, &r);
  gtk_widget_queue_draw_area(w->layer, r.x, r.y, r.width, r.height);
}

void GtkPlatform::UpdateWindow(Handle h) {
  NativeWindow* w = FindTopLevel(h);
  if (!w || !w->visible) return;
  if (GdkWindow* window = gtk_widget_get_window(w->Outer())) {
    // The one way GTK 3 paints at once instead of at the next frame.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

std::unique_ptr<Canvas> GtkPlatform::BeginPaint(Handle h) {
  NativeWindow* w = FindTopLevel(h);
  if (w && w->painting) return std::make_unique<CairoCanvas>(w->painting);
  // Outside WM_PAINT nothing is invalid, so nothing gets painted.
  cairo_surface_t* nowhere = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  cairo_t* cr = cairo_create(nowhere);
  auto canvas = std::make_unique<CairoCanvas>(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(nowhere);
  return canvas;
}

void GtkPlatform::DrawOnWindow(Handle h, std::function<void(Canvas&)> draw) {
  queue_.Post([this, h, draw = std::move(draw)] {
    NativeWindow* w = FindTopLevel(h);
    // Gone by the time the GUI thread got to it; or layered, when the
    // window shows its surface and nothing drawn on it, as on Windows.
    if (!w || (w->ex_style & ws::EX_LAYERED)) return;
    EnsureBackBuffer(*w);
    cairo_t* cr = cairo_create(w->back);
    CairoCanvas canvas(cr);
    cairo_destroy(cr);
    draw(canvas);
    const Rect& d = canvas.damage();
    if (!d.IsEmpty() && (w = FindTopLevel(h)))
      gtk_widget_queue_draw_area(w->layer, d.left, d.top, d.Width(), d.Height());
  });
}

// The launcher places its window itself (MoveWindow), so the destination
// only repeats where the window already is.
void GtkPlatform::UpdateLayeredWindow(Handle h, std::shared_ptr<const Surface> surface, Point,
                                      const Rect& changed) {
  NativeWindow* w = FindTopLevel(h);
  if (!w || !surface || surface->pixels.empty()) return;
  if (surface == w->layered) {
    // Hover changes redraw the skin on every mouse move: only what changed
    // is looked at and drawn again.
    if (changed.IsEmpty()) return;
    cairo_surface_mark_dirty_rectangle(w->back, changed.left, changed.top, changed.Width(), changed.Height());
    if (w->input_shape.Update(*w->layered, changed)) ApplyInputShape(*w);
    gtk_widget_queue_draw_area(w->layer, changed.left, changed.top, changed.Width(), changed.Height());
  } else {
    // The window shows the surface's own pixels, which have cairo's ARGB32
    // layout: no copy of the whole skin, and none on every update. cairo
    // only reads them: nothing draws on a layered window.
    ReleaseBackBuffer(*w);
    auto* pixels = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(surface->pixels.data()));
    w->back = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, surface->width, surface->height,
                                                  surface->width * static_cast<int>(sizeof(std::uint32_t)));
    w->layered = std::move(surface);
    w->input_shape.Reset(*w->layered);
    ApplyInputShape(*w);
    gtk_widget_queue_draw(w->layer);
  }
}

void GtkPlatform::ApplyInputShape(NativeWindow& w) {
  if (cairo_region_t* region = w.input_shape.region()) gtk_widget_input_shape_combine_region(w.widget, region);
}

gboolean GtkPlatform::OnMapped(GtkWidget*, GdkEvent*, gpointer data) {
  // A window manager learns a client's input shape only from the shape
  // changes it sees after it took the window on: the shape is set again on
  // every mapping, so the frame lets the transparent parts' clicks through.
  GtkPlatform& p = Instance();
  if (NativeWindow* w = p.FindTopLevel(GPOINTER_TO_UINT(data))) p.ApplyInputShape(*w);
  return FALSE;
}

std::optional<Surface> GtkPlatform::DecodePng(std::span<const std::uint8_t> bytes) {
  // Straight into the surface: no pixbuf and no cairo copy on the way.
  return DecodePremultipliedPng(bytes);
}

bool GtkPlatform::FontFamilyExists(const std::wstring& family) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
  const std::string wanted = ToUtf8(family);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), wanted.c_str()) == 0;
  }
  g_free(families);
  return found;
}

}  // namespace lv::gtk
