#pragma once

namespace soundgen {

// Attack-decay-sustain-release amplitude curve, evaluated as a pure function of time so a voice can be
// rendered in any order. Attack is a raised cosine (no corner at note-on), decay and release are
// exponential; the release is bent to land exactly on zero so no voice ever ends in a click.
class Envelope {
  public:
    Envelope(double attack, double decay, double sustain, double release);

    // Level at `t` seconds after note-on for a key held `gate` seconds.
    double Level(double t, double gate) const;
    // Seconds from note-on until the voice is silent.
    double Length(double gate) const { return gate + release_; }

  private:
    double HeldLevel(double t) const;

    double attack_;
    double decay_;
    double sustain_;
    double release_;
};

}  // namespace soundgen
