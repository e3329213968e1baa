// The three short interface sounds, made in the page: Play pressed, the game is on screen, and
// something failed.
export type SoundName = "play" | "success" | "error";

const SAMPLE_RATE = 48_000;

type Note = { frequency: number; start: number; length: number };

const SCORES: Record<SoundName, Note[]> = {
  play: [
    { frequency: 523.25, start: 0, length: 0.09 },
    { frequency: 783.99, start: 0.07, length: 0.14 },
  ],
  success: [
    { frequency: 659.25, start: 0, length: 0.1 },
    { frequency: 880, start: 0.08, length: 0.1 },
    { frequency: 1318.5, start: 0.16, length: 0.18 },
  ],
  error: [
    { frequency: 311.13, start: 0, length: 0.14 },
    { frequency: 233.08, start: 0.12, length: 0.22 },
  ],
};

/** Renders one sound as samples: soft sine notes with a quick attack and a gentle fade. */
export function renderSound(name: SoundName, sampleRate = SAMPLE_RATE): Float32Array<ArrayBuffer> {
  const notes = SCORES[name];
  const seconds = Math.max(...notes.map((note) => note.start + note.length));
  const samples = new Float32Array(Math.ceil(seconds * sampleRate));
  for (const note of notes) {
    const first = Math.floor(note.start * sampleRate);
    const count = Math.floor(note.length * sampleRate);
    for (let i = 0; i < count && first + i < samples.length; i++) {
      const t = i / sampleRate;
      const attack = Math.min(1, t / 0.008);
      const fade = Math.exp((-4 * t) / note.length);
      samples[first + i] += 0.35 * attack * fade * Math.sin(2 * Math.PI * note.frequency * t);
    }
  }
  return samples;
}

export function createSounds(settings: () => { sounds: boolean; soundVolume: number }) {
  const rendered = new Map<SoundName, Float32Array<ArrayBuffer>>();
  let context: AudioContext | null = null;

  function prepare(): void {
    for (const name of Object.keys(SCORES) as SoundName[]) if (!rendered.has(name)) rendered.set(name, renderSound(name));
  }

  function play(name: SoundName): void {
    const { sounds, soundVolume } = settings();
    const volume = Math.min(1, Math.max(0, soundVolume / 100));
    if (!sounds || volume === 0 || typeof AudioContext === "undefined") return;
    try {
      prepare();
      context ??= new AudioContext({ sampleRate: SAMPLE_RATE });
      const samples = rendered.get(name)!;
      const buffer = context.createBuffer(1, samples.length, SAMPLE_RATE);
      buffer.copyToChannel(samples, 0);
      const source = context.createBufferSource();
      const gain = context.createGain();
      gain.gain.value = volume;
      source.buffer = buffer;
      source.connect(gain).connect(context.destination);
      source.start();
    } catch {
      // no audio output: the sound is skipped
    }
  }

  return { prepare, play, volumeOf: () => Math.min(1, Math.max(0, settings().soundVolume / 100)) };
}

/** Runs `work` when the page is idle (at most 5 s later), or after 2 s without idle callbacks. */
export function whenIdle(work: () => void): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(() => work(), { timeout: 5_000 });
  else setTimeout(work, 2_000);
}
