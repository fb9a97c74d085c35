#pragma once

namespace verdanta {

// The progress panel as the scale refresh drives it: shown at the start, a gauge from 0 to 100,
// hidden when the work ends.
class RefreshProgress
{
public:
    virtual ~RefreshProgress() = default;
    virtual void show() = 0;
    // The gauge clamps any value outside 0..100.
    virtual void setPercent(int percent) = 0;
    virtual int percent() const = 0;
    virtual void hide() = 0;
};

} // namespace verdanta
