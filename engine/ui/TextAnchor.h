#pragma once
// Where content sits inside a rectangle: text in its label, children in a layout group.

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// 0 (left), 0.5 or 1 (right).
constexpr float HorizontalAlignment(TextAnchor a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
/// 0 (top), 0.5 or 1 (bottom): measured downwards, as layouts place rows.
constexpr float VerticalAlignmentFromTop(TextAnchor a) {
    return static_cast<int>(a) / 3 * 0.5f;
}

}  // namespace engine
