#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/ui/tree.h"

namespace qv {

void RecycledList::awake() { content(); }

Transform& RecycledList::content() {
  if (!content_) {
    content_ = &engine().createObject("Content", &transform());
    content_->setLayer(gameObject().layer());
    content_->addComponent<RectTransform>().stretch();
  }
  return content_->transform();
}

float RecycledList::viewportHeight() const {
  auto* rt = gameObject().getComponent<RectTransform>();
  return rt ? std::max(0.0f, rt->localRect().height) : 0.0f;
}

float RecycledList::contentHeight() const {
  const float rows = static_cast<float>(count_);
  return paddingTop + rows * rowHeight + std::max(0.0f, rows - 1) * rowSpacing + paddingBottom;
}

float RecycledList::maxScroll() const { return std::max(0.0f, contentHeight() - viewportHeight()); }

std::pair<int, int> RecycledList::visibleRange() const {
  const float stride = rowHeight + rowSpacing;
  const float view = viewportHeight();
  if (count_ <= 0 || !(rowHeight > 0) || !(stride > 0) || !(view > 0)) return {0, 0};
  // Row i spans [paddingTop + i·stride, … + rowHeight) from the top; it shows when that meets
  // [scroll, scroll + view).
  const int first = std::max(0, static_cast<int>(std::floor((scroll_ - paddingTop - rowHeight) / stride)) + 1);
  const int end = std::min(count_, static_cast<int>(std::ceil((scroll_ + view - paddingTop) / stride)));
  return {std::min(first, end), std::max(first, end)};
}

GameObject* RecycledList::rowObject(int index) const {
  for (const Row& r : rows_)
    if (r.index == index && index >= 0) return r.object;
  return nullptr;
}

std::vector<GameObject*> RecycledList::rowObjects() const {
  std::vector<GameObject*> out;
  for (const Row& r : rows_) out.push_back(r.object);
  return out;
}

void RecycledList::setTotalItemCount(int count) {
  count_ = std::max(0, count);
  update(true);
}

void RecycledList::refill(int firstRow) {
  firstRow = std::clamp(firstRow, 0, std::max(0, count_ - 1));
  scroll_ = firstRow > 0 ? paddingTop + static_cast<float>(firstRow) * (rowHeight + rowSpacing) : 0;
  update(true);
}

void RecycledList::refresh() { update(true); }

void RecycledList::setScrollPosition(float position) {
  scroll_ = std::isfinite(position) ? position : 0;
  update(false);
}

void RecycledList::onEnable() {
  if (pending_) update(pendingRebind_);
}

void RecycledList::lateUpdate() {
  if (pending_ || viewportHeight() != lastViewport_) update(pendingRebind_);
}

void RecycledList::onBeginDrag(PointerEvent&) {}

void RecycledList::onDrag(PointerEvent& e) {
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!rt) return;
  const float local = rt->localRect().height, screen = rt->screenRect().height;
  if (!(local > 0) || !(screen > 0)) return;
  // Dragging up (y grows) pulls the rows up: further down the list.
  setScrollPosition(scroll_ + e.delta.y * local / screen);
}

void RecycledList::onScroll(PointerEvent& e) { setScrollPosition(scroll_ - e.scrollDelta.y * wheelStep); }

void RecycledList::update(bool rebindAll) {
  if (!gameObject().activeInHierarchy() || updating_) {
    // Inactive, or a row's callback changed the list: apply it when possible.
    pending_ = true;
    pendingRebind_ = pendingRebind_ || rebindAll;
    return;
  }
  pending_ = pendingRebind_ = false;
  updating_ = true;
  lastViewport_ = viewportHeight();
  scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
  const auto [first, end] = visibleRange();

  // Rows that left the window are free for reuse; with rebindAll the rows in view keep their
  // objects and are bound again.
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& r = rows_[i];
    if (r.index < first || r.index >= end) r.index = -1;
  }
  for (int index = first; index < end; ++index) {
    size_t slot = rows_.size();
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].index == index) slot = i;
    if (slot < rows_.size()) {
      if (rebindAll) bind(rows_[slot], index);
      continue;
    }
    for (size_t i = 0; i < rows_.size() && slot == rows_.size(); ++i)
      if (rows_[i].index < 0 && rows_[i].object) slot = i;
    if (slot == rows_.size()) {
      if (!makeRow()) break;
      slot = rows_.size() - 1;
    }
    bind(rows_[slot], index);
  }
  for (Row& r : rows_) {
    if (r.index < 0) {
      if (r.object && r.object->activeSelf()) r.object->setActive(false);
    } else {
      placeRow(r);
    }
  }
  updating_ = false;
  if (pending_) update(pendingRebind_);
}

RecycledList::Row* RecycledList::makeRow() {
  Transform& parent = content();
  GameObject* object = nullptr;
  if (rowBuilder) {
    engine().build([&] {
      object = &rowBuilder(engine());
      object->transform().setParent(&parent, false);
    });
  } else if (!rowTemplate.empty()) {
    object = engine().instantiate(rowTemplate, &parent);
  }
  if (!object) {
    logError("RecycledList " + gameObject().name() + " has no row template");
    return nullptr;
  }
  Row row;
  row.object = object;
  row.rect = object->getComponent<RectTransform>();
  if (!row.rect) row.rect = &object->addComponent<RectTransform>();
  row.items = object->getComponentsInChildren<ListItem>(true);
  rows_.push_back(std::move(row));
  return &rows_.back();
}

void RecycledList::placeRow(Row& row) const {
  RectTransform& rt = *row.rect;
  rt.anchorMin = {0, 1};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 1};
  rt.sizeDelta = {0, rowHeight};
  rt.anchoredPosition = {0, scroll_ - paddingTop - static_cast<float>(row.index) * (rowHeight + rowSpacing)};
}

void RecycledList::bind(Row& row, int index) {
  row.index = index;
  placeRow(row);
  if (!row.object->activeSelf()) row.object->setActive(true);
  GameObject& object = *row.object;
  for (ListItem* item : row.items) item->onUpdateItem(index);
  onRowBound.invoke(object, index);
}

}  // namespace qv
