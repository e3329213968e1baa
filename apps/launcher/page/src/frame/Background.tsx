// The launcher's backdrop: a dusk gradient in the season's colours with slow drifting embers.
import { usePrefs } from "../prefs/store";

// Fixed places, so that the backdrop looks the same on every start.
const EMBERS = Array.from({ length: 18 }, (_, index) => ({
  left: (index * 37) % 100,
  delay: -((index * 1.7) % 14),
  duration: 14 + ((index * 5) % 9),
  size: 2 + (index % 3),
}));

export function Background() {
  const particles = usePrefs((state) => state.particles);
  const performanceMode = usePrefs((state) => state.performanceMode);
  return (
    <div className="backdrop" aria-hidden="true">
      {particles && !performanceMode && (
        <div className="embers">
          {EMBERS.map((ember, index) => (
            <span
              key={index}
              style={{
                left: `${ember.left}%`,
                width: ember.size,
                height: ember.size,
                animationDelay: `${ember.delay}s`,
                animationDuration: `${ember.duration}s`,
              }}
            />
          ))}
        </div>
      )}
    </div>
  );
}
