// Value models, views and controllers; the bounded float and its mapping
// onto slider positions.
#include "MainWindow/ValueModel.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindow/CameraProperties.h"

namespace {

// Records every value a model hands it.
template <typename T>
class RecordingView : public View<T> {
 public:
  // The callback captures this view by pointer, so it must not be called once the view is gone.
  typename View<T>::Callback GetCallback() const override {
    return [this](const T& value) { m_seen.push_back(value); };
  }
  // Mutable because GetCallback is const: the lambda it returns sees a const view and could not
  // append otherwise.
  mutable std::vector<T> m_seen;
};

// Both SClampedVal members are written as min, max, value. The change is a plain function pointer,
// which the lambdas below convert to because they capture nothing.
struct SBoundsCase {
  const char* name;
  void (*change)(LimitedValueFloat&);
  SClampedVal initial;
  SClampedVal expected;
};

class LimitedValueFloatBounds : public ::testing::TestWithParam<SBoundsCase> {};

TEST_P(LimitedValueFloatBounds, KeepMinBelowMaxAndTheValueBetweenAndNotifyOnce) {
  const SBoundsCase& c = GetParam();
  LimitedValueFloat value(c.initial.min, c.initial.max, c.initial.value);
  RecordingView<SClampedVal> view;
  // Attached only after construction, so the view counts just the notifications that the change
  // itself causes.
  value.AttachView(&view);
  c.change(value);
  EXPECT_FLOAT_EQ(value.GetMin(), c.expected.min);
  EXPECT_FLOAT_EQ(value.GetMax(), c.expected.max);
  EXPECT_FLOAT_EQ(value.GetValue(), c.expected.value);
  // One change sends one notification even when it moves two numbers, and that one already carries
  // the final value. The assertion also guards the index below.
  ASSERT_EQ(view.m_seen.size(), 1u);
  EXPECT_FLOAT_EQ(view.m_seen[0].value, c.expected.value);
}

// In the first case SetMin(150) on 0..100 stops at 100, which leaves a range of zero width, and
// the value 50 is lifted to 100 with it. A bound that is moved too far stops at the other bound
// and doesn't push it. GoogleTest needs the generated names to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Setters, LimitedValueFloatBounds,
    ::testing::Values(
        SBoundsCase{"MinAboveMaxStopsAtMax", [](LimitedValueFloat& v) { v.SetMin(150.0f); }, {0, 100, 50}, {100, 100, 100}},
        SBoundsCase{"MaxBelowMinStopsAtMin", [](LimitedValueFloat& v) { v.SetMax(5.0f); }, {10, 100, 50}, {10, 10, 10}},
        SBoundsCase{"ZeroWidthRangeClampsTheValue", [](LimitedValueFloat& v) { v.Set(100.0f, 1.0f, 1.0f); },
                    {0, 0, 0}, {1, 1, 1}},
        SBoundsCase{"ValueAboveMaxIsMax", [](LimitedValueFloat& v) { v.SetValue(500.0f); }, {0, 180, 90}, {0, 180, 180}},
        SBoundsCase{"ValueBelowMinIsMin", [](LimitedValueFloat& v) { v.SetValue(-3.0f); }, {1, 100, 10}, {1, 100, 1}}),
    [](const ::testing::TestParamInfo<SBoundsCase>& info) { return std::string(info.param.name); });

struct SSliderCase {
  const char* name;
  float value;
  float min, max;
  int first, last;
  bool logarithmic;
  int position;
};

class SliderMapping : public ::testing::TestWithParam<SSliderCase> {};

TEST_P(SliderMapping, ValueToPosition) {
  const SSliderCase& c = GetParam();
  EXPECT_EQ(ValueToSliderPosition(c.value, c.min, c.max, c.first, c.last, c.logarithmic), c.position);
}

// Positions are cut down to whole numbers, not rounded. Linear: (10 - 1) / (100 - 1) * 10000 =
// 909.09, so 909. Logarithmic with minimum 0: the range starts at 0.0001, so 1 lies 4 of 6 decades
// up, 6666.67, giving 6666. Zero has no logarithm and shows the first position, as do a range or a
// slider of no width, which would otherwise divide by zero.
INSTANTIATE_TEST_SUITE_P(
    Positions, SliderMapping,
    ::testing::Values(SSliderCase{"LinearMiddle", 50, 0, 100, 0, 10000, false, 5000},
                      SSliderCase{"LinearFromNonZeroMinimum", 10, 1, 100, 0, 10000, false, 909},
                      SSliderCase{"LogarithmicZeroMinimumStandsForTenThousandth", 1, 0, 100, 0, 10000, true, 6666},
                      SSliderCase{"LogarithmicZeroShowsFirst", 0, 0, 100, 5, 10000, true, 5},
                      SSliderCase{"DegenerateRangeShowsFirst", 7, 3, 3, 20, 100, false, 20},
                      SSliderCase{"EmptySliderShowsFirst", 7, 0, 100, 20, 20, false, 20}),
    [](const ::testing::TestParamInfo<SSliderCase>& info) { return std::string(info.param.name); });

TEST(SliderMapping, PositionsMapBackToValues) {
  EXPECT_FLOAT_EQ(SliderPositionToValue(5000, 0, 100, 0, 10000, false), 50.0f);
  EXPECT_FLOAT_EQ(SliderPositionToValue(10000, 1, 100, 0, 10000, false), 100.0f);
  EXPECT_NEAR(SliderPositionToValue(10000, 0, 100, 0, 10000, true), 100.0f, 1e-3f);
  // With a zero minimum the lowest logarithmic position gives 0.0001, not 0, so a value of 0
  // doesn't survive the trip to a position and back.
  EXPECT_NEAR(SliderPositionToValue(0, 0, 100, 0, 10000, true), 0.0001f, 1e-8f);
  // A range of no width has one possible value, whatever the position.
  EXPECT_FLOAT_EQ(SliderPositionToValue(70, 3, 3, 20, 100, false), 3.0f);
}

TEST(ValueModel, NotifiesViewsInAttachOrderAndTwiceForATwiceAttachedView) {
  Model<int> model;
  std::vector<std::string> calls;
  CallbackHolderViewer<int> a([&](const int& v) { calls.push_back("a" + std::to_string(v)); });
  CallbackHolderViewer<int> b([&](const int& v) { calls.push_back("b" + std::to_string(v)); });
  model.AttachView(&a);
  model.AttachView(&b);
  // Views are not checked for duplicates: each attachment is an entry of its own and gets its own
  // call, in its place in the order.
  model.AttachView(&a);
  model.GetSetter()(4);
  EXPECT_EQ(model.Get(), 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"a4", "b4", "a4"}));
}

TEST(ValueModel, TheSetterOfABoundedValueCopiesItAllButTheScale) {
  LimitedValueFloat value(0, 10, 5);
  // Set before the view is attached, so the single notification counted below can only come from
  // the setter.
  value.SetLogarithmicScale(true);
  RecordingView<SClampedVal> view;
  value.AttachView(&view);
  value.GetSetter()(SClampedVal{2, 4, 9});
  EXPECT_FLOAT_EQ(value.GetMin(), 2.0f);
  EXPECT_FLOAT_EQ(value.GetMax(), 4.0f);
  // The setter stores 9 although the maximum is 4. Unlike SetValue it doesn't clamp, so its caller
  // has to pass a consistent set of numbers.
  EXPECT_FLOAT_EQ(value.GetValue(), 9.0f);
  EXPECT_TRUE(value.IsLogarithmic());
  ASSERT_EQ(view.m_seen.size(), 1u);
}

TEST(ValueModel, ADestroyedViewLeavesItsModel) {
  Model<int> model;
  RecordingView<int> kept;
  {
    RecordingView<int> gone;
    model.AttachView(&gone);
    model.AttachView(&kept);
    // The second attachment, on the far side of the other view, checks that destruction removes
    // every entry and not just the first; one left behind would be called after the view's death.
    model.AttachView(&gone);
  }
  EXPECT_EQ(model.GetViews(), (std::vector<View<int>*>{&kept}));
  model.GetSetter()(1);
  EXPECT_EQ(kept.m_seen, (std::vector<int>{1}));
}

TEST(ValueModel, ADestroyedModelClearsItsViewsAndEmptiesItsControllers) {
  RecordingView<SClampedVal> view;
  Controller<float> controller;
  {
    LimitedValueFloat value(0, 10, 5);
    value.AttachView(&view);
    // The setter refers to the model itself. Once the model is destroyed the reference dangles, so
    // the controller must drop the setter along with its model pointer; the last call of this test
    // depends on that.
    controller.Bind(&value, [&value](const float& v) { value.SetValue(v); });
    controller.SetValue(20.0f);
    EXPECT_FLOAT_EQ(value.GetValue(), 10.0f);
    EXPECT_EQ(view.GetModel(), &value);
    EXPECT_EQ(controller.GetModel(), &value);
  }
  EXPECT_EQ(view.GetModel(), nullptr);
  EXPECT_EQ(controller.GetModel(), nullptr);
  EXPECT_FALSE(controller.IsBound());
  controller.SetValue(3.0f);  // nothing left to reach
}

TEST(ValueModel, AViewMayDetachItselfOrAnotherDuringANotification) {
  Model<int> model;
  std::vector<std::string> calls;
  // Declared before the first view because that view's callback refers to it; it is filled in
  // later, before any notification.
  std::unique_ptr<CallbackHolderViewer<int>> second;
  std::unique_ptr<CallbackHolderViewer<int>> first(new CallbackHolderViewer<int>([&](const int&) {
    calls.push_back("first");
    // This destroys the view that owns the running callback, which then goes on to use its
    // captures. The notification must therefore keep the callable alive by itself until it
    // returns.
    first.reset();   // itself
    second.reset();  // the next one
  }));
  second.reset(new CallbackHolderViewer<int>([&](const int&) { calls.push_back("second"); }));
  CallbackHolderViewer<int> third([&](const int&) { calls.push_back("third"); });
  model.AttachView(first.get());
  model.AttachView(second.get());
  model.AttachView(&third);
  model.Changed();
  // The second view was attached when the notification began, but it is gone by its turn and must
  // be skipped, without costing the third its call.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(model.GetViews(), (std::vector<View<int>*>{&third}));
}

TEST(ValueModel, AControllerWithoutSetterDoesNothingAndDetachEmptiesIt) {
  Model<int> model;
  RecordingView<int> view;
  model.AttachView(&view);
  Controller<int> controller;
  // Not bound yet, so the 3 reaches neither the model nor the view.
  controller.SetValue(3);
  controller.Bind(&model, model.GetSetter());
  controller.SetValue(7);
  EXPECT_EQ(model.Get(), 7);
  controller.Detach();
  controller.SetValue(9);
  EXPECT_EQ(model.Get(), 7);
  EXPECT_EQ(view.m_seen, (std::vector<int>{7}));
  // The view is still attached here, so views aren't counted among the items; the detached
  // controller has left that list.
  EXPECT_TRUE(model.GetItems().empty());
}

TEST(ValueModel, ItemsJoinOnceAndForgetADestroyedModel) {
  struct SItem : ModelBase::Item {};
  SItem item;
  {
    ModelBase model;
    model.AttachItem(&item);
    // Unlike a view, an item attached twice is held once.
    model.AttachItem(&item);
    EXPECT_EQ(model.GetItems().size(), 1u);
    EXPECT_EQ(item.GetModel(), &model);
  }
  EXPECT_EQ(item.GetModel(), nullptr);
}

}  // namespace
