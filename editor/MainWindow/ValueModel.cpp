// The item list of value models.
#include "MainWindow/ValueModel.h"

ModelBase::Item::~Item() {
  if (m_model != nullptr) m_model->DetachItem(this);
}

void ModelBase::Item::Detach() {
  ModelBase* const model = m_model;
  m_model = nullptr;
  if (model != nullptr) model->DetachItem(this);
}

ModelBase::~ModelBase() { DetachEveryItem(); }

void ModelBase::AttachItem(Item* item) {
  if (std::find(m_items.begin(), m_items.end(), item) != m_items.end()) return;
  item->SetModel(this);
  m_items.push_back(item);
}

void ModelBase::DetachItem(Item* item) {
  const auto it = std::find(m_items.begin(), m_items.end(), item);
  if (it != m_items.end()) m_items.erase(it);
}

void ModelBase::DetachAllItems() { DetachEveryItem(); }

void ModelBase::DetachEveryItem() {
  // Detaching may run an item's code: walk a list nobody changes meanwhile.
  const std::vector<Item*> items = std::move(m_items);
  m_items.clear();
  for (Item* item : items) item->Detach();
}
