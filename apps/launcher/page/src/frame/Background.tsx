// The launcher's backdrop: the hero picture of the home content in the season's palette, with a
// slow particle effect (the player can turn it off; it rests in performance mode and while the
// game runs).
import { useQuery } from "@tanstack/react-query";
import { backend } from "../backend";
import { convertFileSrc } from "../bridge/core";
import type { HomeView } from "../generated/bindings";
import { usePrefs } from "../prefs/store";

// Fixed places, so that the backdrop looks the same on every start.
const PARTICLES = Array.from({ length: 18 }, (_, index) => ({
  left: (index * 37) % 100,
  delay: -((index * 1.7) % 14),
  duration: 14 + ((index * 5) % 9),
  size: 2 + (index % 3),
}));

const KNOWN_PARTICLES = new Set(["embers", "sparks", "snow", "none"]);
const KNOWN_SEASONS = new Set(["halloween", "winter", "holiday", "event"]);

export function useHomeContent() {
  return useQuery({ queryKey: ["home-content"], queryFn: () => backend.homeContent() as Promise<HomeView | null> });
}

/** `covered`: a surface hides the screens, so the particles are not drawn under it. */
export function Background({ covered = false }: { covered?: boolean }) {
  const particles = usePrefs((state) => state.particles);
  const performanceMode = usePrefs((state) => state.performanceMode);
  const home = useHomeContent();
  const hero = home.data?.hero;
  const season = home.data?.season?.season ?? "none";
  const kind = hero?.particles && KNOWN_PARTICLES.has(hero.particles) ? hero.particles : "embers";
  const picture = hero?.imagePath ? convertFileSrc(hero.imagePath) : null;
  return (
    <div className="backdrop" aria-hidden="true" data-season={KNOWN_SEASONS.has(season) ? season : "none"}>
      {picture && <div className="backdrop-picture" style={{ backgroundImage: `url("${picture.replace(/["\\]/g, "")}")` }} />}
      {particles && !performanceMode && !covered && kind !== "none" && (
        <div className="particles" data-kind={kind}>
          {PARTICLES.map((particle, index) => (
            <span
              key={index}
              style={{
                left: `${particle.left}%`,
                width: particle.size,
                height: particle.size,
                animationDelay: `${particle.delay}s`,
                animationDuration: `${particle.duration}s`,
              }}
            />
          ))}
        </div>
      )}
    </div>
  );
}
