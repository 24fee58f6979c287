// One frame of a busy presentation: 1,000 running tweens inside sequences, advanced by the runner.
// The goal is well under 0.5 ms per frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Platform/Tween/Sequence.h"
#include "Platform/Tween/TweenRunner.h"
#include "Platform/Tween/ValueTween.h"

namespace {

using namespace Whitmoor::Platform::Tween;

constexpr int Tweens = 1000;
constexpr double Frame = 1.0 / 60.0;

// `sequences` looping sequences sharing the tweens between them: per sequence, position moves
// joined by colour-like float fades and a callback, so every frame has work in every sequence.
void AdvanceOneFrame(benchmark::State& state) {
    const int sequences = static_cast<int>(state.range(0));
    const int perSequence = Tweens / sequences;
    TweenRunner runner;
    std::vector<glm::vec3> positions(Tweens);
    std::vector<float> fades(Tweens);
    int callbacks = 0;
    for (int s = 0; s < sequences; ++s) {
        auto sequence = Sequence::Create(runner);
        for (int i = 0; i < perSequence; ++i) {
            const int k = s * perSequence + i;
            if (i % 2 == 0) {
                sequence->Join(ValueTween<glm::vec3>::To([&positions, k] { return positions[k]; },
                                                         [&positions, k](glm::vec3 v) { positions[k] = v; },
                                                         glm::vec3{1, 2, 3}, 2.0f)
                                   ->SetEase(Ease::OutBack));
            } else {
                sequence->Join(ValueTween<float>::FromTo(
                                   0, 1, [&fades, k](float v) { fades[k] = v; }, 2.0f)
                                   ->SetEase(Ease::InOutSine));
            }
        }
        sequence->InsertCallback(1.0f, [&callbacks] { ++callbacks; }).SetLoops(Sequence::Forever);
        sequence->Play();
    }
    runner.Update(Frame);
    for (auto _ : state) {
        runner.Update(Frame);
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(fades.data());
    }
    state.counters["tweens"] = Tweens;
    state.counters["sequences"] = sequences;
}

BENCHMARK(AdvanceOneFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
