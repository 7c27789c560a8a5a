// Value models: an editable setting (a model) tells the objects that show or
// apply it (views) when it changes; widgets change it through controllers.
// The camera settings records and every camera bound to them use these.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

// The items attached to a model, each with a back pointer to it.
class ModelBase {
 public:
  class Item {
   public:
    Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    // Leaves the model's item list.
    virtual ~Item();
    virtual void SetModel(ModelBase* model) { m_model = model; }
    // Forgets the model and leaves its item list: an entry left behind would
    // point at this item after its end.
    virtual void Detach();
    ModelBase* GetModel() const { return m_model; }

   private:
    ModelBase* m_model = nullptr;
  };

  ModelBase() = default;
  ModelBase(const ModelBase&) = delete;
  ModelBase& operator=(const ModelBase&) = delete;
  // Every item forgets this model.
  virtual ~ModelBase();

  // Appends the item unless it is already attached.
  virtual void AttachItem(Item* item);
  // Removes the item's entry; the item is not told.
  virtual void DetachItem(Item* item);
  virtual void DetachAllItems();

  const std::vector<Item*>& GetItems() const { return m_items; }

 private:
  void DetachEveryItem();

  std::vector<Item*> m_items;
};

template <typename T>
class Model;

// Something that shows or applies a model's value through its callback.
template <typename T>
class View {
 public:
  using Callback = std::function<void(const T&)>;

  View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  // Leaves the model's view list.
  virtual ~View();
  virtual Callback GetCallback() const = 0;
  virtual void SetModel(Model<T>* model) { m_model = model; }
  virtual void ClearModel() { m_model = nullptr; }
  Model<T>* GetModel() const { return m_model; }

 private:
  Model<T>* m_model = nullptr;
};

// A value and the views that follow it.
template <typename T>
class Model : public ModelBase {
 public:
  using Callback = std::function<void(const T&)>;

  Model() : m_value() {}
  explicit Model(const T& value) : m_value(value) {}
  // The views forget this model, so none reaches back into it later.
  ~Model() override {
    for (View<T>* view : m_views) {
      if (view != nullptr) view->ClearModel();
    }
  }

  // On a model this call detaches the views and leaves the items alone.
  void DetachAllItems() override { DetachAllViews(); }
  virtual void DetachAllViews() {
    const std::vector<View<T>*> views = std::move(m_views);
    m_views.clear();
    for (View<T>* view : views) {
      if (view != nullptr) view->ClearModel();
    }
  }
  // Calls every view with the value. The walk runs over a copy of the list:
  // a callback may attach or detach views (itself too); a view detached
  // during the walk is not called any more.
  virtual void NotifyViews(const T& value) {
    const T current = value;
    const std::vector<View<T>*> views = m_views;
    for (View<T>* view : views) {
      if (view == nullptr || std::find(m_views.begin(), m_views.end(), view) == m_views.end()) continue;
      view->GetCallback()(current);
    }
  }
  virtual void Changed() { NotifyViews(m_value); }
  // Appends the view; a view attached twice is called twice.
  virtual void AttachView(View<T>* view) {
    view->SetModel(this);
    m_views.push_back(view);
  }
  // A callback that stores a value and notifies the views with it.
  virtual Callback GetSetter() {
    return [this](const T& value) {
      m_value = value;
      NotifyViews(value);
    };
  }

  // Removes every entry of the view; the view is not told.
  void DetachView(View<T>* view) { m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end()); }
  const std::vector<View<T>*>& GetViews() const { return m_views; }
  const T& Get() const { return m_value; }

 protected:
  T m_value;

 private:
  std::vector<View<T>*> m_views;
};

template <typename T>
View<T>::~View() {
  // Every entry goes: an entry left behind would point at a destroyed view.
  if (m_model != nullptr) m_model->DetachView(this);
}

// A view whose callback is given at construction.
template <typename T>
class CallbackHolderViewer : public View<T> {
 public:
  explicit CallbackHolderViewer(typename View<T>::Callback callback) : m_callback(std::move(callback)) {}
  typename View<T>::Callback GetCallback() const override { return m_callback; }

 private:
  typename View<T>::Callback m_callback;
};

// Changes a model through a setter. T is the setter's argument type, which
// need not be the model's value type (a float controller drives a bounded
// value through its value setter).
template <typename T>
class Controller : public ModelBase::Item {
 public:
  using Setter = std::function<void(const T&)>;

  // Stores the setter and joins the model's items, so that the model's end
  // empties the setter (which would reach into the destroyed model).
  void Bind(ModelBase* model, Setter setter) {
    if (ModelBase* previous = GetModel(); previous != nullptr && previous != model) previous->DetachItem(this);
    m_setter = std::move(setter);
    if (model != nullptr) {
      model->AttachItem(this);
    } else {
      ModelBase::Item::Detach();
    }
  }
  // Nothing happens without a setter.
  void SetValue(const T& value) {
    if (m_setter) m_setter(value);
  }
  void Detach() override {
    ModelBase::Item::Detach();
    m_setter = nullptr;
  }
  bool IsBound() const { return static_cast<bool>(m_setter); }

 private:
  Setter m_setter;
};
