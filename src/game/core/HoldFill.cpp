/*
 * Fills and drains an image with tweens, keeping the latest in tween_ so that the next call can
 * kill it.
 */
#include "core/HoldFill.h"

#include <utility>

using engine::Ease;
using engine::Image;
using engine::Ref;
using engine::Tween;

bool HoldFill::Start(Image& image, engine::TweenCallback onFull) {
    if (tween_.WasSet()) {
        tween_.Kill();
        image.SetFillAmount(0.0f);
    }
    // The tween's callback outlives this call, so it holds a Ref and checks it at each step.
    Ref<Image> target(image);
    tween_ = Tween::Float(0.0f, 1.0f, kFillSeconds,
                          [target](float t) {
                              if (Image* img = target.Get()) img->SetFillAmount(t);
                          })
                 .SetEase(Ease::InQuart)
                 .SetLink(image)
                 .OnComplete(std::move(onFull));
    return true;
}

void HoldFill::Cancel(Image& image, const engine::TweenCallback& onCancel) {
    tween_.Kill();
    tween_ = Tween::Fill(image, 0.0f, kDrainSeconds).SetEase(Ease::OutQuint);
    // tween_ already holds the drain, so a callback that calls Start replaces it properly.
    if (onCancel) onCancel();
}
