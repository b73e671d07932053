export default function App() {
  return <div className="splash">Memuat Bukira...</div>;
}
