import type { CSSProperties } from 'react';

interface SkeletonProps {
  width?: number | string;
  height?: number | string;
  style?: CSSProperties;
}

// A shimmering block in place of a figure or a line still loading. A size of
// 0 counts as not given.
export function Skeleton({ width, height, style }: SkeletonProps) {
  return (
    <div
      style={{
        width: width || '100%',
        height: height || 20,
        background:
          'linear-gradient(90deg, var(--color-neutral-100) 25%, var(--color-neutral-50) 50%, var(--color-neutral-100) 75%)',
        backgroundSize: '200% 100%',
        animation: 'shimmer 1.5s infinite',
        borderRadius: 'var(--radius-sm)',
        ...style,
      }}
    />
  );
}
