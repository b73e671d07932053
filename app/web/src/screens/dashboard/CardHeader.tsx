// A dashboard card's title with a link to the page behind it.
export default function CardHeader({ title, link, onLink }: { title: string; link: string; onLink: () => void }) {
  return (
    <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginBottom: 'var(--space-md)' }}>
      <h3 style={{ margin: 0, fontSize: 15 }}>{title}</h3>
      <button
        type="button"
        onClick={onLink}
        style={{ background: 'none', border: 'none', padding: 0, cursor: 'pointer', color: 'var(--color-primary)', fontSize: 13, fontWeight: 500 }}
      >
        {link}
      </button>
    </div>
  );
}
